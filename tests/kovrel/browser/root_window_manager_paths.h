#ifndef KOVREL_BROWSER_ROOT_WINDOW_MANAGER_PATHS_H_
#define KOVREL_BROWSER_ROOT_WINDOW_MANAGER_PATHS_H_

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace client {

// Names the cache directory of a request context that belongs to one browser:
// the cache root, a backslash and the current time in whole seconds since
// 1970. Two contexts alive at once must never share a directory (the engine
// locks a profile directory for one user), so a name already handed out in
// this process gets a "-2", "-3", ... suffix.
class PerBrowserCachePaths {
 public:
  PerBrowserCachePaths() {}

  std::string Next(const std::string& cache_root, int64_t seconds_since_1970);

 private:
  std::set<std::string> issued_;

  PerBrowserCachePaths(const PerBrowserCachePaths&) = delete;
  PerBrowserCachePaths& operator=(const PerBrowserCachePaths&) = delete;
};

// The paths of a "load-extension" value: split at every ";", empty pieces
// dropped, order kept.
std::vector<std::string> SplitExtensionPaths(const std::string& value);

}  // namespace client

#endif  // KOVREL_BROWSER_ROOT_WINDOW_MANAGER_PATHS_H_
