#include "tests/kovrel/browser/binding_query_handler.h"

#include "include/cef_frame.h"
#include "tests/kovrel/browser/test_runner.h"

namespace client {

namespace {

const char kTestPath[] = "/binding";
const char kMessagePrefix[] = "BindingTest";
// The prefix and one separator character.
const size_t kTextOffset = sizeof(kMessagePrefix);

}  // namespace

std::string ReverseCharacters(const std::string& text) {
  std::string reversed;
  reversed.reserve(text.size());
  size_t end = text.size();
  while (end > 0) {
    size_t begin = end - 1;
    // Back up over continuation bytes to the start of the character; a
    // stray continuation byte is a character of its own.
    while (begin > 0 && end - begin < 4 &&
           (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) {
      --begin;
    }
    // Only a lead byte starts a character that the bytes after it belong
    // to; otherwise the last byte stands alone.
    if (begin + 1 < end &&
        (static_cast<unsigned char>(text[begin]) & 0xC0) != 0xC0) {
      begin = end - 1;
    }
    reversed.append(text, begin, end - begin);
    end = begin;
  }
  return reversed;
}

bool BindingQueryHandler::OnQuery(CefRefPtr<CefBrowser> browser,
                                  CefRefPtr<CefFrame> frame,
                                  int64 query_id,
                                  const CefString& request,
                                  bool persistent,
                                  CefRefPtr<Callback> callback) {
  if (!test_runner::IsTestUrl(frame->GetURL(), kTestPath))
    return false;
  const std::string message = request;
  if (message.compare(0, sizeof(kMessagePrefix) - 1, kMessagePrefix) != 0)
    return false;
  const std::string text =
      message.size() > kTextOffset ? message.substr(kTextOffset) : "";
  callback->Success(ReverseCharacters(text));
  return true;
}

}  // namespace client
