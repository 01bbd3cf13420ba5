/*
 * Stream readers built over a copy of memory, over a file, and over a caller's read handler are
 * exercised here, followed by the URL-to-file-path helpers. CheckSeeksAndReads runs one fixed
 * script of reads and seeks over "0123456789", so the data and file streams must agree on item
 * counts, positions, end-of-stream and failed seeks. TempFile writes content to a new temporary
 * file that the tests using it delete afterward. The path helpers must decode and accept only
 * names that stay inside the folder, and must strip queries, add trailing slashes and pick MIME
 * types.
 */
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "include/cef_stream.h"
#include "wrapper/resource_paths.h"

namespace {

// Each Read asks for chunk items of 1 byte, so n is a byte count. The loop ends when Read returns
// 0.
std::string ReadAll(CefRefPtr<CefStreamReader> stream, size_t chunk) {
  std::string out;
  std::vector<char> buffer(chunk);
  size_t n;
  while ((n = stream->Read(buffer.data(), 1, chunk)) > 0)
    out.append(buffer.data(), n);
  return out;
}

// GetTempFileNameW with 0 creates a new, uniquely named empty file. CREATE_ALWAYS then truncates
// it and the content is written. No result is checked.
std::wstring TempFile(const std::string& content) {
  wchar_t dir[MAX_PATH], path[MAX_PATH];
  ::GetTempPathW(MAX_PATH, dir);
  ::GetTempFileNameW(dir, L"str", 0, path);
  HANDLE file =
      ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()),
              &written, nullptr);
  ::CloseHandle(file);
  return path;
}

// The same checks for every kind of stream over "0123456789".
void CheckSeeksAndReads(CefRefPtr<CefStreamReader> stream) {
  ASSERT_TRUE(stream);
  char buffer[16] = {};
  EXPECT_EQ(0, stream->Tell());
  EXPECT_EQ(0, stream->Eof());
  EXPECT_EQ(4u, stream->Read(buffer, 1, 4));
  EXPECT_EQ("0123", std::string(buffer, 4));
  EXPECT_EQ(4, stream->Tell());

  // Items of 3 bytes: only whole items are read.
  EXPECT_EQ(2u, stream->Read(buffer, 3, 5));
  EXPECT_EQ("456789", std::string(buffer, 6));
  EXPECT_EQ(10, stream->Tell());
  EXPECT_NE(0, stream->Eof());
  EXPECT_EQ(0u, stream->Read(buffer, 1, 4));

  struct Seek {
    int64 offset;
    int whence;
    bool ok;
    int64 position_after;
  };
  // A failed seek returns nonzero and leaves the position where it was. From the end of 10 bytes,
  // -11 would give -1 and +1 would give 11; from 7, -8 would give -1; whence 12345 is refused.
  // Seeking exactly to the end, 0 from SEEK_END, succeeds.
  const Seek seeks[] = {
      {2, SEEK_SET, true, 2},     {3, SEEK_CUR, true, 5},
      {-1, SEEK_END, true, 9},    {0, SEEK_END, true, 10},
      {-11, SEEK_END, false, 10}, {1, SEEK_END, false, 10},
      {-3, SEEK_CUR, true, 7},    {-8, SEEK_CUR, false, 7},
      {0, 12345, false, 7},       {0, SEEK_SET, true, 0},
  };
  for (const Seek& seek : seeks) {
    SCOPED_TRACE(std::to_string(seek.offset) + "/" +
                 std::to_string(seek.whence));
    EXPECT_EQ(seek.ok, stream->Seek(seek.offset, seek.whence) == 0);
    EXPECT_EQ(seek.position_after, stream->Tell());
  }
  // From position 8, asking for 10 bytes returns only the 2 that remain.
  EXPECT_EQ(0, stream->Seek(-2, SEEK_END));
  EXPECT_EQ(2u, stream->Read(buffer, 1, 10));
  EXPECT_EQ("89", std::string(buffer, 2));
}

TEST(StreamReaderTest, DataStreamSeeksAndReadsOverItsOwnCopy) {
  char data[] = "0123456789";
  CefRefPtr<CefStreamReader> stream = CefStreamReader::CreateForData(data, 10);
  std::memset(data, 'x', 10);  // the caller's buffer may change or go away
  EXPECT_FALSE(stream->MayBlock());
  CheckSeeksAndReads(stream);
}

TEST(StreamReaderTest, FileStreamSeeksAndReadsAndMayBlock) {
  const std::wstring path = TempFile("0123456789");
  CefRefPtr<CefStreamReader> stream = CefStreamReader::CreateForFile(path);
  ASSERT_TRUE(stream);
  EXPECT_TRUE(stream->MayBlock());
  CheckSeeksAndReads(stream);
  stream = nullptr;
  EXPECT_TRUE(::DeleteFileW(path.c_str()));
}

TEST(StreamReaderTest, FileStreamsOfMissingFilesOrFoldersAreNull) {
  EXPECT_FALSE(CefStreamReader::CreateForFile(L"C:\\no\\such\\file.txt"));
  wchar_t dir[MAX_PATH];
  ::GetTempPathW(MAX_PATH, dir);
  EXPECT_FALSE(CefStreamReader::CreateForFile(dir));
  // An empty path also gives no stream.
  EXPECT_FALSE(CefStreamReader::CreateForFile(CefString()));
}

TEST(StreamReaderTest, LargeFileReadsBackByteForByte) {
  std::string content(3 * 1024 * 1024 + 17, '\0');
  for (size_t i = 0; i < content.size(); ++i)
    content[i] = static_cast<char>((i * 131) ^ (i >> 9));
  const std::wstring path = TempFile(content);
  EXPECT_EQ(content, ReadAll(CefStreamReader::CreateForFile(path), 65536));
  EXPECT_EQ(content,
            ReadAll(CefStreamReader::CreateForData(
                        const_cast<char*>(content.data()), content.size()),
                    7777));
  ::DeleteFileW(path.c_str());
}

// Returns fixed, distinct values (7, 42, 3) so the test can see the stream passes the handler's
// results through unchanged. Read fills all size*n bytes with 'h' and reports every item read.
class CountingHandler : public CefReadHandler {
 public:
  size_t Read(void* ptr, size_t size, size_t n) override {
    ++reads;
    std::memset(ptr, 'h', size * n);
    return n;
  }
  int Seek(int64 offset, int whence) override {
    last_seek = offset;
    return 7;
  }
  int64 Tell() override { return 42; }
  int Eof() override { return 3; }
  bool MayBlock() override { return true; }
  int reads = 0;
  int64 last_seek = 0;
  IMPLEMENT_REFCOUNTING(CountingHandler);
};

TEST(StreamReaderTest, HandlerStreamForwardsEveryCall) {
  CefRefPtr<CountingHandler> handler = new CountingHandler();
  CefRefPtr<CefStreamReader> stream =
      CefStreamReader::CreateForHandler(handler.get());
  char buffer[4];
  // Two 2-byte items come back as one forwarded call that filled all four bytes.
  EXPECT_EQ(2u, stream->Read(buffer, 2, 2));
  EXPECT_EQ("hhhh", std::string(buffer, 4));
  EXPECT_EQ(7, stream->Seek(-5, SEEK_END));
  EXPECT_EQ(-5, handler->last_seek);
  EXPECT_EQ(42, stream->Tell());
  EXPECT_EQ(3, stream->Eof());
  EXPECT_TRUE(stream->MayBlock());
  EXPECT_EQ(1, handler->reads);
  EXPECT_FALSE(CefStreamReader::CreateForHandler(nullptr));
}

// Accepted parts are percent-decoded and '/' becomes '\'. Everything else is refused: dot segments
// (even encoded), absolute or drive paths, empty segments, colons, reserved device names with or
// without extension, encoded NUL, malformed escapes, '?' and '*', and a trailing dot or space.
// Device names match only as whole base names, so "console" and "com10" pass.
TEST(ResourcePathsTest, RelativeFilePathsStayInsideTheFolder) {
  struct Case {
    const char* url_part;
    const char* expected;  // null: refused
  };
  const Case cases[] = {
      {"index.html", "index.html"},
      {"sub/page.html", "sub\\page.html"},
      {"a%20b.css", "a b.css"},
      {"%C3%A9t%C3%A9.txt", "\xC3\xA9t\xC3\xA9.txt"},
      {"..", nullptr},
      {"../x", nullptr},
      {"%2e%2e/x", nullptr},
      {"%2E%2E%2Fx", nullptr},
      {"..%5cx", nullptr},
      {"sub/../../x", nullptr},
      {"./x", nullptr},
      {"x/.", nullptr},
      {"...", nullptr},
      {"x. ", nullptr},
      {"", nullptr},
      {"/abs", nullptr},
      {"%5cabs", nullptr},
      {"a//b", nullptr},
      {"C:%5cx", nullptr},
      {"file.txt:stream", nullptr},
      {"NUL", nullptr},
      {"con.txt", nullptr},
      {"sub/COM1", nullptr},
      {"lpt9.log", nullptr},
      {"x%00.txt", nullptr},
      {"x%2", nullptr},
      {"x%zz", nullptr},
      {"what?.txt", nullptr},
      {"star*.txt", nullptr},
      {"console.txt", "console.txt"},
      {"com10.txt", "com10.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url_part);
    std::string path = "unchanged";
    const bool ok = cef_wrapper::RelativeFilePath(c.url_part, &path);
    EXPECT_EQ(c.expected != nullptr, ok);
    // A refused part must leave the output string as it was.
    EXPECT_EQ(c.expected ? c.expected : "unchanged", path);
  }
}

// StripQueryAndFragment cuts at whichever of '?' or '#' comes first. NormalizeUrlPath drops the
// query and ensures a trailing slash. DefaultMimeType takes the extension of the path after the
// query is gone, ignoring case. A path without an extension falls back to text/html even when the
// host contains ".js".
TEST(ResourcePathsTest, UrlHelpers) {
  EXPECT_EQ("http://t/a", cef_wrapper::StripQueryAndFragment("http://t/a?b#c"));
  EXPECT_EQ("http://t/a", cef_wrapper::StripQueryAndFragment("http://t/a#c?d"));
  EXPECT_EQ("http://t/d/", cef_wrapper::NormalizeUrlPath("http://t/d"));
  EXPECT_EQ("http://t/d/", cef_wrapper::NormalizeUrlPath("http://t/d/?x"));
  EXPECT_EQ("image/png", cef_wrapper::DefaultMimeType("http://t/a.png?x.js"));
  EXPECT_EQ("text/html", cef_wrapper::DefaultMimeType("http://t.js/dir"));
  EXPECT_EQ("text/javascript", cef_wrapper::DefaultMimeType("http://t/x.JS"));
}

}  // namespace
