#ifndef KOVREL_BROWSER_EXTENSION_STATS_H_
#define KOVREL_BROWSER_EXTENSION_STATS_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace client {

// Totals of one group of files that share an extension key.
struct ExtensionStats {
  uint64_t sum = 0;
  uint64_t min = 0;
  uint64_t max = 0;
  uint64_t count = 0;
  // The extension as the group's first file spells it, or "[No-Ext]".
  std::string name;
};

// Groups in ascending key order, the order in which they are shown.
using ExtensionTable = std::map<uint64_t, ExtensionStats>;

// Name of the group of files without an extension.
extern const char kNoExtensionName[];

// Key of an extension (the text after the last dot, without it): a hash over
// its bytes with ASCII letters folded to lower case, so "TXT" and "txt" share
// a group. Different extensions may share a key, and with it a group.
uint64_t ExtensionKey(std::string_view extension);

// Sorts files into extension groups as a walk meets them.
class ExtensionCounter {
 public:
  // Counts a file named |name| (UTF-8, without its folder) of |size| bytes.
  void AddFile(std::string_view name, uint64_t size);

  const ExtensionTable& table() const { return table_; }
  uint64_t total_bytes() const { return total_bytes_; }
  uint64_t total_files() const { return total_files_; }

 private:
  ExtensionTable table_;
  uint64_t total_bytes_ = 0;
  uint64_t total_files_ = 0;
};

}  // namespace client

#endif  // KOVREL_BROWSER_EXTENSION_STATS_H_
