/*
 * Checks that CefResponse finds headers in any letter case and that a CefResponseImpl marked
 * read-only ignores every setter, keeping the values set before locking.
 */
#include "resources/response_impl.h"
#include "gtest/gtest.h"
#include "include/cef_response.h"

namespace {

TEST(ResourcesResponseTest, HeadersAreFoundInAnyLetterCase) {
  CefRefPtr<CefResponse> response = CefResponse::Create();
  response->SetHeaderByName("Cache-Control", "no-store", false);
  // Without overwrite, the second value under another spelling is ignored.
  response->SetHeaderByName("cache-control", "max-age=60", false);
  EXPECT_EQ("no-store", response->GetHeaderByName("CACHE-CONTROL").ToString());
  // With overwrite, the value is replaced and the map still holds one entry.
  response->SetHeaderByName("cache-control", "max-age=60", true);
  EXPECT_EQ("max-age=60",
            response->GetHeaderByName("Cache-Control").ToString());

  CefResponse::HeaderMap map;
  response->GetHeaderMap(map);
  EXPECT_EQ(1u, map.size());
}

TEST(ResourcesResponseTest, ReadOnlyResponseKeepsWhatTheEngineReported) {
  CefRefPtr<CefResponseImpl> response = new CefResponseImpl();
  response->SetStatus(404);
  response->SetStatusText("Not Found");
  response->SetMimeType("text/html");
  response->SetCharset("utf-8");
  response->SetURL("kovrel://index.html/");
  response->SetReadOnly(true);

  // Every change after locking is ignored: the error stays ERR_NONE and the header map stays
  // empty.
  response->SetStatus(200);
  response->SetStatusText("OK");
  response->SetMimeType("image/png");
  response->SetCharset("latin1");
  response->SetURL("https://elsewhere/");
  response->SetError(ERR_ABORTED);
  response->SetHeaderByName("X-Added", "1", true);
  response->SetHeaderMap({{"X-Map", "1"}});

  EXPECT_TRUE(response->IsReadOnly());
  EXPECT_EQ(404, response->GetStatus());
  EXPECT_EQ("Not Found", response->GetStatusText().ToString());
  EXPECT_EQ("text/html", response->GetMimeType().ToString());
  EXPECT_EQ("utf-8", response->GetCharset().ToString());
  EXPECT_EQ("kovrel://index.html/", response->GetURL().ToString());
  EXPECT_EQ(ERR_NONE, response->GetError());
  CefResponse::HeaderMap map;
  response->GetHeaderMap(map);
  EXPECT_TRUE(map.empty());
}

}  // namespace
