// Header lookups shared by requests and responses. HTTP header names are
// case-insensitive, while the maps keep names as they were given so that they
// go out on the wire unchanged.

#ifndef CEF_SRC_RESOURCES_HEADER_MAP_H_
#define CEF_SRC_RESOURCES_HEADER_MAP_H_

#include <map>

#include "include/cef_base.h"

namespace cef_resources {

typedef std::multimap<CefString, CefString> HeaderMap;

bool HeaderNameEquals(const CefString& a, const CefString& b);

// First value stored under |name| in any letter case, or empty.
CefString FindHeader(const HeaderMap& map, const CefString& name);

// Adds |name|: |value|. An existing header, in any letter case, is kept when
// |overwrite| is false and has all of its values replaced when it is true.
void SetHeader(HeaderMap& map,
               const CefString& name,
               const CefString& value,
               bool overwrite);

}  // namespace cef_resources

#endif  // CEF_SRC_RESOURCES_HEADER_MAP_H_
