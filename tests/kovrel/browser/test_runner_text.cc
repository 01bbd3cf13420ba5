// The test runner's helpers that only build or inspect text.

#include <string>
#include <vector>

#include "include/cef_parser.h"
#include "include/cef_request.h"
#include "tests/kovrel/browser/test_runner.h"

namespace client {
namespace test_runner {

namespace {

// This must equal the kTestOrigin used by the providers in test_runner.cc, because
// AddHtmlExtension rewrites only URLs starting with it.
const char kTestOrigin[] = "http://tests/";

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// The base64 output can hold '+', '/' and '=', so it is URI-encoded as well. The false argument
// means no '+' substitution for spaces. For example, data "hi" with type "text/plain" gives
// "data:text/plain;base64,aGk%3D".
std::string MakeDataUri(const std::string& data, const std::string& mime_type) {
  return "data:" + mime_type + ";base64," +
         CefURIEncode(CefBase64Encode(data.data(), data.size()), false)
             .ToString();
}

// Each listed network error code maps to its name. Any code not listed, such as -1, gives
// "UNKNOWN".
std::string ErrorCodeName(int code) {
  switch (code) {
    case 0:
      return "ERR_NONE";
    case -2:
      return "ERR_FAILED";
    case -3:
      return "ERR_ABORTED";
    case -4:
      return "ERR_INVALID_ARGUMENT";
    case -5:
      return "ERR_INVALID_HANDLE";
    case -6:
      return "ERR_FILE_NOT_FOUND";
    case -7:
      return "ERR_TIMED_OUT";
    case -8:
      return "ERR_FILE_TOO_BIG";
    case -9:
      return "ERR_UNEXPECTED";
    case -10:
      return "ERR_ACCESS_DENIED";
    case -11:
      return "ERR_NOT_IMPLEMENTED";
    case -100:
      return "ERR_CONNECTION_CLOSED";
    case -101:
      return "ERR_CONNECTION_RESET";
    case -102:
      return "ERR_CONNECTION_REFUSED";
    case -103:
      return "ERR_CONNECTION_ABORTED";
    case -104:
      return "ERR_CONNECTION_FAILED";
    case -105:
      return "ERR_NAME_NOT_RESOLVED";
    case -106:
      return "ERR_INTERNET_DISCONNECTED";
    case -107:
      return "ERR_SSL_PROTOCOL_ERROR";
    case -108:
      return "ERR_ADDRESS_INVALID";
    case -109:
      return "ERR_ADDRESS_UNREACHABLE";
    case -110:
      return "ERR_SSL_CLIENT_AUTH_CERT_NEEDED";
    case -111:
      return "ERR_TUNNEL_CONNECTION_FAILED";
    case -112:
      return "ERR_NO_SSL_VERSIONS_ENABLED";
    case -113:
      return "ERR_SSL_VERSION_OR_CIPHER_MISMATCH";
    case -114:
      return "ERR_SSL_RENEGOTIATION_REQUESTED";
    case -200:
      return "ERR_CERT_COMMON_NAME_INVALID";
    case -201:
      return "ERR_CERT_DATE_INVALID";
    case -202:
      return "ERR_CERT_AUTHORITY_INVALID";
    case -203:
      return "ERR_CERT_CONTAINS_ERRORS";
    case -204:
      return "ERR_CERT_NO_REVOCATION_MECHANISM";
    case -205:
      return "ERR_CERT_UNABLE_TO_CHECK_REVOCATION";
    case -206:
      return "ERR_CERT_REVOKED";
    case -207:
      return "ERR_CERT_INVALID";
    case -219:
      return "ERR_CERT_END";
    case -300:
      return "ERR_INVALID_URL";
    case -301:
      return "ERR_DISALLOWED_URL_SCHEME";
    case -302:
      return "ERR_UNKNOWN_URL_SCHEME";
    case -310:
      return "ERR_TOO_MANY_REDIRECTS";
    case -311:
      return "ERR_UNSAFE_REDIRECT";
    case -312:
      return "ERR_UNSAFE_PORT";
    case -320:
      return "ERR_INVALID_RESPONSE";
    case -321:
      return "ERR_INVALID_CHUNKED_ENCODING";
    case -322:
      return "ERR_METHOD_NOT_SUPPORTED";
    case -323:
      return "ERR_UNEXPECTED_PROXY_AUTH";
    case -324:
      return "ERR_EMPTY_RESPONSE";
    case -325:
      return "ERR_RESPONSE_HEADERS_TOO_BIG";
    case -400:
      return "ERR_CACHE_MISS";
    case -501:
      return "ERR_INSECURE_RESPONSE";
    default:
      return "UNKNOWN";
  }
}

std::string AddHtmlExtension(const std::string& url) {
  if (!StartsWith(url, kTestOrigin))
    return url;

  // The tail starts at the first '?', or at the first '#' only when there is no '?'.
  size_t split = url.find('?');
  if (split == std::string::npos)
    split = url.find('#');
  const std::string path = url.substr(0, split);
  const std::string tail =
      split == std::string::npos ? std::string() : url.substr(split);

  // The path always starts with the origin, which ends in '/', so rfind never returns npos here.
  const std::string last_segment = path.substr(path.rfind('/') + 1);
  if (last_segment.find('.') != std::string::npos)
    return url;
  return path + ".html" + tail;
}

bool IsTestUrl(const std::string& url, const std::string& path) {
  CefURLParts parts;
  if (!CefParseURL(url, parts))
    return false;
  const std::string host = parts.host.ToString();
  // The host must equal one of the two names exactly, so "tests.example.com" fails.
  if (host != "tests" && host != "localhost")
    return false;
  return StartsWith(parts.path.ToString(), path);
}

bool IsTestOrigin(const std::string& origin) {
  CefURLParts parts;
  if (origin.empty() || !CefParseURL(origin, parts))
    return false;
  const std::string host = parts.host.ToString();
  const std::string path = parts.path.ToString();
  return parts.scheme.ToString() == "http" &&
         (host == "tests" || host == "localhost") && path == "/" &&
         parts.query.empty() && parts.fragment.empty() &&
         parts.username.empty() && parts.password.empty();
}

// The output is one line per field, with a tab before each header and each post element.
std::string DescribeRequest(CefRefPtr<CefRequest> request) {
  std::string text = "URL: " + request->GetURL().ToString();
  text += "\nMethod: " + request->GetMethod().ToString();

  CefRequest::HeaderMap headers;
  request->GetHeaderMap(headers);
  if (!headers.empty()) {
    text += "\nHeaders:";
    for (const auto& header : headers) {
      text +=
          "\n\t" + header.first.ToString() + ": " + header.second.ToString();
    }
  }

  CefRefPtr<CefPostData> post_data = request->GetPostData();
  if (post_data && post_data->GetElementCount() > 0) {
    CefPostData::ElementVector elements;
    post_data->GetElements(elements);
    text += "\nPost Data:";
    for (const auto& element : elements) {
      if (element->GetType() == PDE_TYPE_BYTES) {
        text += "\n\tBytes: ";
        // An empty bytes element is shown as "(empty)" instead of a blank value.
        const size_t size = element->GetBytesCount();
        if (size == 0) {
          text += "(empty)";
        } else {
          std::vector<char> bytes(size);
          const size_t copied = element->GetBytes(size, bytes.data());
          // Only the bytes actually copied are appended, which may be fewer than size. They are
          // appended raw, and RequestDumpPage escapes them later.
          text.append(bytes.data(), copied);
        }
      } else if (element->GetType() == PDE_TYPE_FILE) {
        // File elements show only their path. Elements of any other type add nothing.
        text += "\n\tFile: " + element->GetFile().ToString();
      }
    }
  }
  return text;
}

}  // namespace test_runner
}  // namespace client
