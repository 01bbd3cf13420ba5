// URL and path rules shared by the resource manager and its providers.

#ifndef CEF_SRC_WRAPPER_RESOURCE_PATHS_H_
#define CEF_SRC_WRAPPER_RESOURCE_PATHS_H_

#include <string>

namespace cef_wrapper {

// |url| without its query ("?...") and fragment ("#...").
std::string StripQueryAndFragment(const std::string& url);

// The MIME type for |url| from the extension of its last path segment;
// "text/html" when it has none or it is not known.
std::string DefaultMimeType(const std::string& url);

// |url_path| as a prefix that ends with "/": "http://h/dir" -> "http://h/dir/".
std::string NormalizeUrlPath(const std::string& url_path);

// Turns the URL path below a directory provider's URL into a relative file
// path with backslashes, after decoding %XX escapes. False for anything
// that could leave the directory or name something other than a file
// below it: empty or absolute paths, "." or ".." segments (and other
// names Windows would trim to them), drive or stream names (":"), device
// names (CON, NUL, COM1, ...), characters Windows refuses, and malformed
// escapes.
bool RelativeFilePath(const std::string& url_relative, std::string* path);

}  // namespace cef_wrapper

#endif  // CEF_SRC_WRAPPER_RESOURCE_PATHS_H_
