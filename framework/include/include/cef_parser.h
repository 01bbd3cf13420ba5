// Helpers for URLs and encodings that the application needs without asking
// the engine: splitting a URL into parts, base64 and URI escaping, MIME
// types, JSON reading and writing.

#ifndef CEF_INCLUDE_CEF_PARSER_H_
#define CEF_INCLUDE_CEF_PARSER_H_

#include <cstddef>

#include "include/cef_base.h"
#include "include/cef_values.h"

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

// Reads |json_string| into a value: objects become dictionaries, arrays
// lists, whole numbers that fit 32 bits ints, other numbers doubles. Null
// when the text is not JSON as |options| allow, or nests deeper than 64
// levels.
CefRefPtr<CefValue> CefParseJSON(const CefString& json_string,
                                 cef_json_parser_options_t options);
// The same from UTF-8 bytes that need not end in a NUL.
CefRefPtr<CefValue> CefParseJSON(const void* json,
                                 size_t json_size,
                                 cef_json_parser_options_t options);

// CefParseJSON that says why it failed: on failure |error_msg_out| is
// "Line: L, column: C, " followed by the reason (L and C count from 1, C
// in bytes), and empty on success.
CefRefPtr<CefValue> CefParseJSONAndReturnError(
    const CefString& json_string,
    cef_json_parser_options_t options,
    CefString& error_msg_out);

// Writes |node| as JSON text with dictionary keys in sorted order; empty
// when |node| is null or holds a binary value and |options| do not say to
// omit those. Doubles that are not finite are written as null.
CefString CefWriteJSON(CefRefPtr<CefValue> node,
                       cef_json_writer_options_t options);

#endif  // CEF_INCLUDE_CEF_PARSER_H_
