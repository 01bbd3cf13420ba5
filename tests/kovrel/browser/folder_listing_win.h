#ifndef KOVREL_BROWSER_FOLDER_LISTING_WIN_H_
#define KOVREL_BROWSER_FOLDER_LISTING_WIN_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace client {

// The entries of one folder, in the order the file system lists them, kept
// compactly so that listings read ahead of a walk cost little memory: names
// as UTF-8 in one buffer, and for the folders the walk goes into, their
// UTF-16 names as well, from which the paths below are made.
class FolderListing {
 public:
  enum class Kind : uint8_t {
    kFile,
    kFolder,
    // A junction or symbolic link to a folder: listed, never followed, so a
    // link back up the tree cannot make a walk run forever or count space
    // twice.
    kFolderLink,
  };

  struct Entry {
    uint64_t size;  // bytes; 0 for folders
    uint32_t name_offset;
    uint32_t name_length;
    uint32_t wide_offset;  // kFolder only: its UTF-16 name, zero-terminated
    Kind kind;
  };

  // Replaces the entries with those of |folder|, an absolute path in the form
  // that lifts the MAX_PATH limit, ending in a backslash. "." and ".." are
  // left out. Returns false, leaving the listing empty, when the folder
  // cannot be listed.
  bool Read(const std::wstring& folder);

  const std::vector<Entry>& entries() const { return entries_; }
  std::string_view Name(const Entry& entry) const {
    return std::string_view(names_.data() + entry.name_offset,
                            entry.name_length);
  }
  const wchar_t* WideName(const Entry& entry) const {
    return wide_names_.c_str() + entry.wide_offset;
  }

  // Memory the listing holds, for bounding how far a walk reads ahead.
  size_t MemoryBytes() const;

  // Gives the memory back.
  void Clear();

 private:
  void Add(const wchar_t* name,
           size_t length,
           uint32_t attributes,
           uint32_t reparse_tag,
           uint64_t size);

  std::vector<Entry> entries_;
  std::string names_;
  std::wstring wide_names_;
};

}  // namespace client

#endif  // KOVREL_BROWSER_FOLDER_LISTING_WIN_H_
