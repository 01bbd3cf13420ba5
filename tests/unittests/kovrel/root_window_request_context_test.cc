/*
 * Checks, over a table of cases, what ClientRequestContextHandler::OnBeforePluginLoad does with a
 * plugin policy. Each case gives a MIME type and a starting policy, then says whether the call
 * should report the load as handled and which policy it should leave behind. A PDF that starts
 * blocked or disabled is expected to come out allowed. A PDF that is already allowed, the same
 * type in other letter case, and any other type are expected to stay as they were and be reported
 * as unhandled.
 */
#include "tests/kovrel/browser/client_request_context_handler.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace client {
namespace {

struct PluginCase {
  const char* mime_type;
  CefRequestContextHandler::PluginPolicy policy;
  bool handled;
  CefRequestContextHandler::PluginPolicy expected;
};

class PdfPluginTest : public testing::TestWithParam<PluginCase> {};

TEST_P(PdfPluginTest, PdfAlwaysOpensInTheBuiltInViewer) {
  CefRefPtr<ClientRequestContextHandler> handler =
      new ClientRequestContextHandler();
  // The policy is copied because the handler writes its decision through the pointer, and the test
  // parameter is const.
  CefRequestContextHandler::PluginPolicy policy = GetParam().policy;
  EXPECT_EQ(GetParam().handled,
            handler->OnBeforePluginLoad(GetParam().mime_type, "", true, "",
                                        nullptr, &policy));
  EXPECT_EQ(GetParam().expected, policy);
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    PdfPluginTest,
    testing::Values(PluginCase{"application/pdf", PLUGIN_POLICY_BLOCK, true,
                               PLUGIN_POLICY_ALLOW},
                    PluginCase{"application/pdf", PLUGIN_POLICY_DISABLE, true,
                               PLUGIN_POLICY_ALLOW},
                    // Already allowed: nothing to decide.
                    PluginCase{"application/pdf", PLUGIN_POLICY_ALLOW, false,
                               PLUGIN_POLICY_ALLOW},
                    // Exactly this type only.
                    PluginCase{"application/PDF", PLUGIN_POLICY_BLOCK, false,
                               PLUGIN_POLICY_BLOCK},
                    PluginCase{"application/x-shockwave-flash",
                               PLUGIN_POLICY_BLOCK, false,
                               PLUGIN_POLICY_BLOCK}));

}  // namespace
}  // namespace client
