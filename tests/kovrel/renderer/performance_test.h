#ifndef KOVREL_RENDERER_PERFORMANCE_TEST_H_
#define KOVREL_RENDERER_PERFORMANCE_TEST_H_

#include "include/cef_v8.h"
#include "tests/kovrel/renderer/client_app_renderer.h"

namespace client {
namespace performance_test {

// Gives every page three functions that time the script-value interface:
//   GetPerfTests()            [[name, iterations], ...] in table order
//   RunPerfTest(name)         elapsed milliseconds of one test
//   PerfTestReturnValue(type) a value of the selected type, to check how
//                             native results arrive in script
class PerformanceTestDelegate : public ClientAppRenderer::Delegate {
 public:
  PerformanceTestDelegate();

  // ClientAppRenderer::Delegate methods.
  void OnContextCreated(CefRefPtr<ClientAppRenderer> app,
                        CefRefPtr<CefBrowser> browser,
                        CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override;

 private:
  IMPLEMENT_REFCOUNTING(PerformanceTestDelegate);
  DISALLOW_COPY_AND_ASSIGN(PerformanceTestDelegate);
};

// The native code behind the three functions, one per context.
CefRefPtr<CefV8Handler> CreatePerformanceTestHandler();

}  // namespace performance_test
}  // namespace client

#endif  // KOVREL_RENDERER_PERFORMANCE_TEST_H_
