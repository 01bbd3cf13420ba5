/*
 * Builds per-browser cache directory names that are unique within the process, and splits
 * semicolon-separated extension path lists.
 */
#include "tests/kovrel/browser/root_window_manager_paths.h"

namespace client {

std::string PerBrowserCachePaths::Next(const std::string& cache_root,
                                       int64_t seconds_since_1970) {
  const std::string base =
      cache_root + "\\" + std::to_string(seconds_since_1970);
  std::string path = base;
  // For example, root "r" at second 100 gives "r\\100", then "r\\100-2", then "r\\100-3".
  for (int suffix = 2; issued_.count(path); ++suffix)
    path = base + "-" + std::to_string(suffix);
  issued_.insert(path);
  return path;
}

std::vector<std::string> SplitExtensionPaths(const std::string& value) {
  std::vector<std::string> paths;
  size_t start = 0;
  while (start <= value.size()) {
    size_t end = value.find(';', start);
    if (end == std::string::npos)
      end = value.size();
    if (end > start)
      paths.push_back(value.substr(start, end - start));
    // After the last piece start becomes size()+1 and the loop ends, so "a;;b;" yields "a" and
    // "b".
    start = end + 1;
  }
  return paths;
}

}  // namespace client
