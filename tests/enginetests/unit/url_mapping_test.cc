/*
 * Checks the two-way mapping between the app's custom kovrel URLs and a private http origin under
 * kovrel.scheme.invalid, and the rewriting of absolute custom URLs inside text bodies. The fixture
 * starts the framework with a replay parsed from an empty transcript, so every transport the
 * engine asks for comes from a browser that answers nothing. Each table row gives the app URL, the
 * expected engine URL and the URL expected after mapping back; a row of three equal strings is one
 * the mapping must leave alone.
 */
#include "engine/network/url_mapping.h"

#include "engine/engine.h"
#include "engine_session.h"
#include "gtest/gtest.h"
#include "transcript_player.h"

namespace enginetest {
namespace {

// The custom scheme is known once the framework runs with the test app; a
// browser that answers every command with nothing is enough for that.
class UrlMappingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // An empty transcript must still parse; the factory lambda captures the shared pointer, so the
    // replay lives as long as the factory stays installed.
    std::shared_ptr<Replay> silent = Replay::Parse("", &error);
    ASSERT_TRUE(silent) << error;
    silent->Finish();
    engine::Engine::SetTransportFactoryForTesting(
        [silent] { return silent->NewTransport(); });
    ASSERT_TRUE(EnsureFrameworkRunning());
  }
  void TearDown() override {
    // The framework is stopped while the factory still points at the replay, and only then is the
    // factory removed.
    StopFramework();
    engine::Engine::SetTransportFactoryForTesting(nullptr);
  }
};

TEST_F(UrlMappingTest, CustomUrlsMapToThePrivateOriginAndBack) {
  struct Case {
    const char* app;
    const char* engine;
    const char* back;
  } cases[] = {
      {"kovrel://Index.HTML", "http://index.html.kovrel.scheme.invalid/",
       "kovrel://index.html/"},
      {"kovrel://host/a/b.js?x=1#f",
       "http://host.kovrel.scheme.invalid/a/b.js?x=1#f",
       "kovrel://host/a/b.js?x=1#f"},
      {"KOVREL://host?q", "http://host.kovrel.scheme.invalid/?q",
       "kovrel://host/?q"},
      // Not mapped: other schemes, user info or ports, no host.
      {"http://example.com/", "http://example.com/", "http://example.com/"},
      {"kovrel://user@host/", "kovrel://user@host/", "kovrel://user@host/"},
      {"kovrel://host:99/", "kovrel://host:99/", "kovrel://host:99/"},
      {"kovrel:///path", "kovrel:///path", "kovrel:///path"},
      {"data:text/html,x", "data:text/html,x", "data:text/html,x"},
  };
  for (const Case& c : cases) {
    std::string engine_url = engine::ToEngineUrl(c.app);
    EXPECT_EQ(c.engine, engine_url) << c.app;
    // Mapping back is applied to the engine form, so unmapped rows must survive both directions
    // unchanged.
    EXPECT_EQ(c.back, engine::ToAppUrl(engine_url)) << c.app;
  }
  // A look-alike host of a scheme nobody registered stays as it is.
  EXPECT_EQ("http://a.other.scheme.invalid/",
            engine::ToAppUrl("http://a.other.scheme.invalid/"));
}

TEST_F(UrlMappingTest, AbsoluteCustomUrlsInBodiesAreRewritten) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"<script src=\"kovrel://D3.v3.min.js\"></script>",
       "<script src=\"http://d3.v3.min.js.kovrel.scheme.invalid\"></script>"},
      {"a kovrel://x/y and KOVREL://Z",
       "a http://x.kovrel.scheme.invalid/y and http://z.kovrel.scheme.invalid"},
      {"'kovrel://' + name", "'kovrel://' + name"},
      {"xkovrel://a http://kovrel.example/",
       "xkovrel://a http://kovrel.example/"},
      {"C:\\\\data\\\\kovrel files", "C:\\\\data\\\\kovrel files"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.out, engine::MapUrlsInText(c.in)) << c.in;
  // A parameter after the semicolon does not stop a text type from counting as rewritable.
  EXPECT_TRUE(engine::IsRewritableMimeType("text/html; charset=utf-8"));
  EXPECT_FALSE(engine::IsRewritableMimeType("image/png"));
}

}  // namespace
}  // namespace enginetest
