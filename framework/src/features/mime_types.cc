/*
 * Maps a file extension to a MIME type from a fixed table, matching without regard to ASCII case
 * and returning an empty string for anything the table does not list.
 */
#include <cctype>
#include <map>
#include <string>

#include "include/cef_parser.h"

namespace {

// The types a page, its scripts, styles, pictures, fonts and media need;
// anything rarer is the application's to name.
const std::map<std::string, std::string>& MimeTable() {
  // Built once, on the first call, and shared by all later lookups. Keys are lowercase and have no
  // leading dot.
  static const std::map<std::string, std::string> table = {
      {"css", "text/css"},
      {"csv", "text/csv"},
      {"gif", "image/gif"},
      {"htm", "text/html"},
      {"html", "text/html"},
      {"ico", "image/x-icon"},
      {"jpeg", "image/jpeg"},
      {"jpg", "image/jpeg"},
      {"js", "text/javascript"},
      {"json", "application/json"},
      {"mjs", "text/javascript"},
      {"mp3", "audio/mpeg"},
      {"mp4", "video/mp4"},
      {"oga", "audio/ogg"},
      {"ogg", "audio/ogg"},
      {"ogv", "video/ogg"},
      {"otf", "font/otf"},
      {"pdf", "application/pdf"},
      {"png", "image/png"},
      {"shtml", "text/html"},
      {"svg", "image/svg+xml"},
      {"svgz", "image/svg+xml"},
      {"ttf", "font/ttf"},
      {"txt", "text/plain"},
      {"text", "text/plain"},
      {"wasm", "application/wasm"},
      {"wav", "audio/wav"},
      {"webm", "video/webm"},
      {"webp", "image/webp"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"xht", "application/xhtml+xml"},
      {"xhtml", "application/xhtml+xml"},
      {"xml", "text/xml"},
      {"zip", "application/zip"},
  };
  return table;
}

}  // namespace

CefString CefGetMimeType(const CefString& extension) {
  // Only ASCII letters are lowered, so "PNG" finds "image/png". An extension passed with its dot,
  // such as ".png", matches no key and gives an empty result.
  std::string key = extension.ToString();
  for (char& c : key)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto it = MimeTable().find(key);
  return it != MimeTable().end() ? CefString(it->second) : CefString();
}
