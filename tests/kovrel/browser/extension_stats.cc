#include "tests/kovrel/browser/extension_stats.h"

#include <algorithm>

namespace client {

const char kNoExtensionName[] = "[No-Ext]";

uint64_t ExtensionKey(std::string_view extension) {
  uint64_t key = 0;
  for (char byte : extension) {
    // Signed bytes, folded like tolower() in the "C" locale: the keys of
    // groups must stay what they have always been, since they fix the order
    // of the rows.
    int c = static_cast<signed char>(byte);
    if (c >= 'A' && c <= 'Z')
      c += 'a' - 'A';
    key = key * 33 + static_cast<uint64_t>(static_cast<int64_t>(c));
  }
  return key;
}

void ExtensionCounter::AddFile(std::string_view name, uint64_t size) {
  size_t dot = name.rfind('.');
  bool has_dot = dot != std::string_view::npos;
  std::string_view extension =
      has_dot ? name.substr(dot + 1) : std::string_view();

  ExtensionStats& group = table_[ExtensionKey(extension)];
  bool first_file = group.count == 0;
  group.count += 1;
  group.sum += size;
  total_files_ += 1;
  total_bytes_ += size;

  // A name ending in "." has an empty extension and leaves the group unnamed
  // until a file without any dot names it.
  if (group.name.empty())
    group.name = has_dot ? std::string(extension) : kNoExtensionName;

  if (first_file) {
    group.min = size;
    group.max = size;
  } else {
    group.min = std::min(group.min, size);
    group.max = std::max(group.max, size);
  }
}

}  // namespace client
