/*
 * Exercises SchemeHandlerRegistry: scheme and host matching without case, an exact-host factory
 * winning over the empty-host one, replacing or removing a factory by registering again, the
 * shared instance filled by CefRegisterSchemeHandlerFactory and emptied by
 * CefClearSchemeHandlerFactories, and lookups running while another thread registers. NamedFactory
 * creates no handlers; its name only tells Found which factory matched.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "resources/scheme_handler_registry.h"
#include "gtest/gtest.h"
#include "include/cef_scheme.h"

namespace {

using cef_resources::SchemeHandlerRegistry;

class NamedFactory : public CefSchemeHandlerFactory {
 public:
  explicit NamedFactory(const std::string& name) : name_(name) {}
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser,
                                       CefRefPtr<CefFrame> frame,
                                       const CefString& scheme_name,
                                       CefRefPtr<CefRequest> request) override {
    return nullptr;
  }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  IMPLEMENT_REFCOUNTING(NamedFactory);
};

// Returns "none" when nothing matches. The static_cast relies on every factory registered in these
// tests being a NamedFactory.
std::string Found(const SchemeHandlerRegistry& registry,
                  const std::string& scheme,
                  const std::string& host) {
  CefRefPtr<CefSchemeHandlerFactory> factory = registry.Find(scheme, host);
  return factory ? static_cast<NamedFactory*>(factory.get())->name() : "none";
}

TEST(ResourcesSchemeRegistryTest, ExactHostWinsOverEveryHost) {
  SchemeHandlerRegistry registry;
  // An empty host registers the factory for every host of the scheme.
  ASSERT_TRUE(registry.Register("kovrel", "", new NamedFactory("all")));
  ASSERT_TRUE(
      registry.Register("Kovrel", "Special.Host", new NamedFactory("one")));

  struct Case {
    const char* scheme;
    const char* host;
    const char* expected;
  } cases[] = {
      {"kovrel", "index.html", "all"},
      {"kovrel", "special.host", "one"},
      {"KOVREL", "SPECIAL.HOST", "one"},  // URLs compare without case.
      {"kovrel", "", "all"},
      {"http", "special.host", "none"},
      {"kovrelx", "index.html", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scheme) + "://" + c.host);
    EXPECT_EQ(c.expected, Found(registry, c.scheme, c.host));
  }
}

TEST(ResourcesSchemeRegistryTest, RegisteringAgainReplacesAndNullRemoves) {
  SchemeHandlerRegistry registry;
  // An empty scheme is rejected and never counted as served.
  EXPECT_FALSE(registry.Register("", "", new NamedFactory("nameless")));
  EXPECT_FALSE(registry.HasScheme(""));

  registry.Register("kovrel", "", new NamedFactory("first"));
  registry.Register("kovrel", "", new NamedFactory("second"));
  EXPECT_EQ("second", Found(registry, "kovrel", "x"));
  EXPECT_TRUE(registry.HasScheme("kovrel"));

  registry.Register("kovrel", "host", new NamedFactory("host"));
  // A null factory removes only the empty-host entry and still returns true.
  EXPECT_TRUE(registry.Register("kovrel", "", nullptr));
  EXPECT_EQ("none", Found(registry, "kovrel", "x"));
  EXPECT_EQ("host", Found(registry, "kovrel", "host"));
  // A factory for a single host still means the scheme is served.
  EXPECT_TRUE(registry.HasScheme("KOVREL"));
  EXPECT_FALSE(registry.HasScheme("kov"));

  registry.Clear();
  EXPECT_EQ("none", Found(registry, "kovrel", "host"));
  EXPECT_FALSE(registry.HasScheme("kovrel"));
}

// Works on the process-wide registry and ends by clearing it, leaving it empty again.
TEST(ResourcesSchemeRegistryTest, PublicFunctionsFillTheSharedRegistry) {
  SchemeHandlerRegistry& shared = SchemeHandlerRegistry::Get();
  EXPECT_TRUE(
      CefRegisterSchemeHandlerFactory("kovrel", "", new NamedFactory("app")));
  EXPECT_EQ("app", Found(shared, "kovrel", "index.html"));
  EXPECT_TRUE(CefClearSchemeHandlerFactories());
  EXPECT_EQ("none", Found(shared, "kovrel", "index.html"));
}

TEST(ResourcesSchemeRegistryTest, LookupsRunWhileFactoriesChange) {
  // The engine looks factories up on its IO thread while the application
  // may still be registering them on the UI thread.
  SchemeHandlerRegistry registry;
  registry.Register("kovrel", "", new NamedFactory("stable"));
  std::atomic<bool> stop(false);
  std::atomic<int> misses(0);
  // The reader captures by reference; stop and misses are atomic because both threads use them.
  std::thread reader([&] {
    while (!stop) {
      if (Found(registry, "kovrel", "page") != "stable")
        ++misses;
    }
  });
  // Registers and removes 50 other hosts 2000 times in turn; each "page" lookup must still fall
  // through to the empty-host factory.
  for (int i = 0; i < 2000; ++i) {
    const std::string host = "host" + std::to_string(i % 50);
    registry.Register("kovrel", host, new NamedFactory(host));
    registry.Register("kovrel", host, nullptr);
  }
  stop = true;
  reader.join();
  EXPECT_EQ(0, misses.load());
}

}  // namespace
