/*
 * Compares header names with only ASCII letters folded, and uses that comparison to look up or
 * replace entries in a multimap that keeps each name in the case it was given.
 */
#include "resources/header_map.h"

#include <string>

namespace cef_resources {

namespace {

// Only A to Z are folded, so "Content-Type" equals "content-type" but other letters must match
// exactly.
wchar_t AsciiLower(wchar_t c) {
  return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

}  // namespace

bool HeaderNameEquals(const CefString& a, const CefString& b) {
  const std::wstring wa = a.ToWString();
  const std::wstring wb = b.ToWString();
  if (wa.size() != wb.size())
    return false;
  for (size_t i = 0; i < wa.size(); ++i) {
    if (AsciiLower(wa[i]) != AsciiLower(wb[i]))
      return false;
  }
  return true;
}

CefString FindHeader(const HeaderMap& map, const CefString& name) {
  for (const auto& entry : map) {
    if (HeaderNameEquals(entry.first, name))
      return entry.second;
  }
  return CefString();
}

void SetHeader(HeaderMap& map,
               const CefString& name,
               const CefString& value,
               bool overwrite) {
  for (auto it = map.begin(); it != map.end();) {
    if (!HeaderNameEquals(it->first, name)) {
      ++it;
      continue;
    }
    if (!overwrite)
      return;
    // erase returns the next iterator, so no entry is skipped; with |overwrite| every match, e.g.
    // both "Accept" and "ACCEPT", is removed before the single insert.
    it = map.erase(it);
  }
  map.insert(std::make_pair(name, value));
}

}  // namespace cef_resources
