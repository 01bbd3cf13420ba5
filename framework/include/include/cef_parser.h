// Helpers for URLs and encodings that the application needs without asking
// the engine: splitting a URL into parts, base64 and URI escaping, MIME
// types.

#ifndef CEF_INCLUDE_CEF_PARSER_H_
#define CEF_INCLUDE_CEF_PARSER_H_

#include <cstddef>

#include "include/cef_base.h"

// The parts of a URL. Components the URL does not have are empty; |url| is
// the whole URL as parsed.
struct CefURLParts {
  CefString url;
  CefString scheme;
  CefString username;
  CefString password;
  CefString host;
  CefString port;
  // scheme://host[:port]/ for URLs with an authority, empty otherwise.
  CefString origin;
  // For URLs with an authority, starts with "/" ("/" when the URL has none).
  CefString path;
  CefString query;
  CefString fragment;
};

// Splits |url|. Scheme and host come back lower-cased. Returns false, and
// leaves |parts| alone, when |url| has no valid scheme or names an authority
// ("scheme://") without a host.
bool CefParseURL(const CefString& url, CefURLParts& parts);

// Builds a URL from |parts|: scheme and host are required, or else |url|
// is used as it stands. Returns false when neither is usable.
bool CefCreateURL(const CefURLParts& parts, CefString& url);

// Standard base64 with padding.
CefString CefBase64Encode(const void* data, size_t data_size);

// Escapes every byte of the UTF-8 form of |text| except ASCII letters,
// digits and -_.!~*'() as %XX; a space becomes "+" when |use_plus| is true.
CefString CefURIEncode(const CefString& text, bool use_plus);

// Reverses CefURIEncode: %XX sequences (and "+" when |use_plus|) become the
// bytes they stand for; malformed sequences are kept as they are.
CefString CefURIDecode(const CefString& text, bool use_plus);

// The MIME type for a file extension given without its dot ("html",
// "PNG"); empty when the extension is not known.
CefString CefGetMimeType(const CefString& extension);

class CefValue;

typedef enum {
  // Standard JSON (RFC 8259).
  JSON_PARSER_RFC = 0,
  // Also takes a comma after the last member of an object or array.
  JSON_PARSER_ALLOW_TRAILING_COMMAS = 1 << 0,
} cef_json_parser_options_t;

typedef enum {
  JSON_WRITER_DEFAULT = 0,
  // Indented over several lines, for people to read.
  JSON_WRITER_PRETTY_PRINT = 1 << 2,
} cef_json_writer_options_t;

// Parses |json_string| into a value (integers that fit 32 bits become
// integers, other numbers doubles); null when it is not JSON.
CefRefPtr<CefValue> CefParseJSON(const CefString& json_string,
                                 cef_json_parser_options_t options);

// Writes |node| as JSON; binary values are written as base64 strings.
// Empty for a null node.
CefString CefWriteJSON(CefRefPtr<CefValue> node,
                       cef_json_writer_options_t options);

#endif  // CEF_INCLUDE_CEF_PARSER_H_
