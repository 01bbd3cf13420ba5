/*
 * Checks the request objects behind CefRequest::Create, CefPostData and CefPostDataElement: header
 * lookup that ignores letter case, when SetHeaderByName overwrites, Referer handling, the method
 * switch when a body is set, CefRequestImpl read-only locking that also covers its body, and
 * element order in post data. BodyOf and BytesOf build and read one-element bodies for the tests.
 */
#include <cstring>
#include <string>

#include "resources/request_impl.h"
#include "gtest/gtest.h"
#include "include/cef_request.h"

namespace {

// Builds a body with exactly one PDE_TYPE_BYTES element holding the given bytes.
CefRefPtr<CefPostData> BodyOf(const std::string& bytes) {
  CefRefPtr<CefPostDataElement> element = CefPostDataElement::Create();
  element->SetToBytes(bytes.size(), bytes.data());
  CefRefPtr<CefPostData> body = CefPostData::Create();
  body->AddElement(element);
  return body;
}

std::string BytesOf(CefRefPtr<CefPostDataElement> element) {
  // Sized from GetBytesCount first, so GetBytes fills the string exactly; an element with no bytes
  // gives an empty string.
  std::string bytes(element->GetBytesCount(), '\0');
  element->GetBytes(bytes.size(), &bytes[0]);
  return bytes;
}

// Lookups ignore case, but the map keeps the spelling used when the header was set.
TEST(ResourcesRequestTest, HeaderNamesIgnoreCaseButKeepTheirSpelling) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetHeaderByName("Content-Type", "text/plain", false);
  EXPECT_EQ("text/plain", request->GetHeaderByName("content-type").ToString());
  EXPECT_EQ("text/plain", request->GetHeaderByName("CONTENT-TYPE").ToString());
  // A header that is absent reads as an empty string.
  EXPECT_EQ("", request->GetHeaderByName("Content-Length").ToString());

  CefRequest::HeaderMap map;
  request->GetHeaderMap(map);
  ASSERT_EQ(1u, map.size());
  EXPECT_EQ("Content-Type", map.begin()->first.ToString());
}

TEST(ResourcesRequestTest, SetHeaderByNameOverwritesOnlyWhenAsked) {
  struct Case {
    bool overwrite;
    size_t expected_count;
    const char* expected_first;
  } cases[] = {
      {false, 2, "a"},  // Both existing values stay, nothing is added.
      {true, 1, "c"},   // Every existing value goes.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.overwrite);
    CefRefPtr<CefRequest> request = CefRequest::Create();
    CefRequest::HeaderMap map;
    map.insert(std::make_pair(CefString("X-Kind"), CefString("a")));
    map.insert(std::make_pair(CefString("x-kind"), CefString("b")));
    map.insert(std::make_pair(CefString("Accept"), CefString("*/*")));
    request->SetHeaderMap(map);

    request->SetHeaderByName("X-KIND", "c", c.overwrite);

    request->GetHeaderMap(map);
    // Counts entries under any spelling of the name; "Accept" must survive in both cases.
    size_t count = 0;
    for (const auto& entry : map)
      count += (entry.first.ToString() == "X-Kind" ||
                entry.first.ToString() == "x-kind" ||
                entry.first.ToString() == "X-KIND");
    EXPECT_EQ(c.expected_count, count);
    EXPECT_EQ(c.expected_first, request->GetHeaderByName("x-kind").ToString());
    EXPECT_EQ("*/*", request->GetHeaderByName("Accept").ToString());
  }
}

// A Referer given in a header map or through SetHeaderByName is dropped; only SetReferrer sets the
// referrer and its policy.
TEST(ResourcesRequestTest, ReferrerOnlyTravelsThroughItsOwnSetter) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  CefRequest::HeaderMap map;
  map.insert(std::make_pair(CefString("Referer"), CefString("http://a/")));
  request->SetHeaderMap(map);
  request->SetHeaderByName("referer", "http://b/", true);
  EXPECT_EQ("", request->GetHeaderByName("Referer").ToString());
  EXPECT_EQ("", request->GetReferrerURL().ToString());

  request->SetReferrer("http://c/", REFERRER_POLICY_ORIGIN);
  EXPECT_EQ("http://c/", request->GetReferrerURL().ToString());
  EXPECT_EQ(REFERRER_POLICY_ORIGIN, request->GetReferrerPolicy());
}

// Attaching post data turns GET, including the default GET, into POST; other methods such as PUT
// are kept.
TEST(ResourcesRequestTest, UploadBodyTurnsGetIntoPost) {
  struct Case {
    const char* method;
    const char* expected;
  } cases[] = {{nullptr, "POST"}, {"GET", "POST"}, {"PUT", "PUT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method ? c.method : "(default)");
    CefRefPtr<CefRequest> request = CefRequest::Create();
    EXPECT_EQ("GET", request->GetMethod().ToString());
    if (c.method)
      request->SetMethod(c.method);
    request->SetPostData(BodyOf("x=1"));
    EXPECT_EQ(c.expected, request->GetMethod().ToString());
  }

  CefRefPtr<CefRequest> request = CefRequest::Create();
  // Set with an empty method picks POST when there is a body and GET when there is none, and a
  // null body clears the post data.
  request->Set("http://host/form", "", BodyOf("a"), CefRequest::HeaderMap());
  EXPECT_EQ("POST", request->GetMethod().ToString());
  request->Set("http://host/page", "", nullptr, CefRequest::HeaderMap());
  EXPECT_EQ("GET", request->GetMethod().ToString());
  EXPECT_FALSE(request->GetPostData());
}

// After SetReadOnly(true) every setter is ignored. Fields that were never set before locking
// (flags, first party, referrer) stay empty.
TEST(ResourcesRequestTest, ReadOnlyRequestIgnoresEveryChange) {
  CefRefPtr<CefRequestImpl> request = new CefRequestImpl();
  request->Set("kovrel://index.html/", "GET", BodyOf("abc"),
               CefRequest::HeaderMap());
  request->SetInitiator("kovrel://treesize.html/");
  request->SetResourceType(RT_SCRIPT);
  request->SetIdentifier(42);
  request->SetReadOnly(true);

  request->SetURL("https://elsewhere/");
  request->SetMethod("POST");
  request->SetInitiator("");
  request->SetHeaderByName("X-Added", "1", true);
  request->SetFlags(UR_FLAG_SKIP_CACHE);
  request->SetFirstPartyForCookies("https://elsewhere/");
  request->SetReferrer("https://elsewhere/", REFERRER_POLICY_ORIGIN);
  request->SetPostData(nullptr);

  EXPECT_TRUE(request->IsReadOnly());
  EXPECT_EQ("kovrel://index.html/", request->GetURL().ToString());
  EXPECT_EQ("GET", request->GetMethod().ToString());
  EXPECT_EQ("kovrel://treesize.html/", request->GetInitiator().ToString());
  EXPECT_EQ("", request->GetHeaderByName("X-Added").ToString());
  EXPECT_EQ(UR_FLAG_NONE, request->GetFlags());
  EXPECT_EQ("", request->GetFirstPartyForCookies().ToString());
  EXPECT_EQ("", request->GetReferrerURL().ToString());
  EXPECT_EQ(RT_SCRIPT, request->GetResourceType());
  EXPECT_EQ(42u, request->GetIdentifier());

  // The body is locked along with the request.
  CefRefPtr<CefPostData> body = request->GetPostData();
  ASSERT_TRUE(body);
  EXPECT_TRUE(body->IsReadOnly());
  EXPECT_FALSE(body->AddElement(CefPostDataElement::Create()));
  CefPostData::ElementVector elements;
  body->GetElements(elements);
  ASSERT_EQ(1u, elements.size());
  EXPECT_FALSE(body->RemoveElement(elements[0]));
  body->RemoveElements();
  EXPECT_EQ(1u, body->GetElementCount());
  // A locked element ignores SetToFile: its type stays PDE_TYPE_BYTES and its bytes stay "abc".
  elements[0]->SetToFile("C:\\other");
  EXPECT_EQ(PDE_TYPE_BYTES, elements[0]->GetType());
  EXPECT_EQ("abc", BytesOf(elements[0]));
}

// Adding the same element twice or a null element returns false. Elements keep the order they were
// added in, and removing an element that is already gone returns false.
TEST(ResourcesRequestTest, PostDataKeepsEachElementOnceInOrder) {
  CefRefPtr<CefPostData> body = CefPostData::Create();
  CefRefPtr<CefPostDataElement> first = CefPostDataElement::Create();
  CefRefPtr<CefPostDataElement> second = CefPostDataElement::Create();
  first->SetToBytes(3, "one");
  second->SetToFile("C:\\upload.bin");

  EXPECT_TRUE(body->AddElement(first));
  EXPECT_TRUE(body->AddElement(second));
  EXPECT_FALSE(body->AddElement(first));  // Would send its bytes twice.
  EXPECT_FALSE(body->AddElement(nullptr));

  CefPostData::ElementVector elements;
  body->GetElements(elements);
  ASSERT_EQ(2u, elements.size());
  EXPECT_EQ(first.get(), elements[0].get());
  EXPECT_EQ(second.get(), elements[1].get());

  EXPECT_TRUE(body->RemoveElement(first));
  EXPECT_FALSE(body->RemoveElement(first));
  EXPECT_EQ(1u, body->GetElementCount());
  body->RemoveElements();
  EXPECT_EQ(0u, body->GetElementCount());
}

// An element holds bytes, a file or nothing: setting one kind clears the other, and SetToEmpty
// clears both.
TEST(ResourcesRequestTest, PostDataElementHoldsOneKindOfContent) {
  CefRefPtr<CefPostDataElement> element = CefPostDataElement::Create();
  EXPECT_EQ(PDE_TYPE_EMPTY, element->GetType());

  const char bytes[] = {'a', '\0', 'b', 'c'};
  element->SetToBytes(sizeof(bytes), bytes);
  EXPECT_EQ(PDE_TYPE_BYTES, element->GetType());
  EXPECT_EQ(4u, element->GetBytesCount());
  char out[8];
  std::memset(out, 'z', sizeof(out));
  // A short buffer gets only what fits.
  EXPECT_EQ(2u, element->GetBytes(2, out));
  // Only 'a' and '\0' were copied; the rest keeps the 'z' fill.
  EXPECT_EQ(0, std::memcmp(out, "a\0zz", 4));
  // The return value is the count copied, capped at the 4 stored bytes even with an 8-byte buffer.
  EXPECT_EQ(4u, element->GetBytes(sizeof(out), out));
  EXPECT_EQ(0, std::memcmp(out, bytes, 4));

  element->SetToFile("C:\\data\\upload.bin");
  EXPECT_EQ(PDE_TYPE_FILE, element->GetType());
  EXPECT_EQ("C:\\data\\upload.bin", element->GetFile().ToString());
  EXPECT_EQ(0u, element->GetBytesCount());

  element->SetToEmpty();
  EXPECT_EQ(PDE_TYPE_EMPTY, element->GetType());
  EXPECT_EQ("", element->GetFile().ToString());
}

}  // namespace
