#include "tests/kovrel/browser/folder_listing_win.h"

#include <windows.h>

#include <cwchar>

namespace client {

namespace {

bool IsDotEntry(const wchar_t* name, size_t length) {
  return name[0] == L'.' && (length == 1 || (length == 2 && name[1] == L'.'));
}

// A folder entry that stands for another place in the tree rather than
// holding entries of its own. Reparse points that are not name surrogates
// (cloud placeholders, deduplicated folders) hold real content and are
// walked; a missing tag is treated as a link, which is what Wine reports for
// symbolic links.
bool IsFolderLink(uint32_t attributes, uint32_t reparse_tag) {
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  return reparse_tag == 0 || IsReparseTagNameSurrogate(reparse_tag);
}

}  // namespace

bool FolderListing::Read(const std::wstring& folder) {
  Clear();
  std::wstring pattern = folder + L'*';
  WIN32_FIND_DATAW data;
  HANDLE listing = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                    FindExSearchNameMatch, nullptr,
                                    FIND_FIRST_EX_LARGE_FETCH);
  if (listing == INVALID_HANDLE_VALUE)
    return false;
  do {
    Add(data.cFileName, std::wcslen(data.cFileName), data.dwFileAttributes,
        data.dwReserved0,
        (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  } while (FindNextFileW(listing, &data));
  FindClose(listing);
  return true;
}

void FolderListing::Add(const wchar_t* name,
                        size_t length,
                        uint32_t attributes,
                        uint32_t reparse_tag,
                        uint64_t size) {
  if (length == 0 || IsDotEntry(name, length))
    return;
  Entry entry = {};
  entry.name_offset = static_cast<uint32_t>(names_.size());
  // Each UTF-16 unit becomes at most three bytes.
  names_.resize(names_.size() + length * 3);
  int written =
      WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(length),
                          names_.data() + entry.name_offset,
                          static_cast<int>(length * 3), nullptr, nullptr);
  entry.name_length = written > 0 ? static_cast<uint32_t>(written) : 0;
  names_.resize(entry.name_offset + entry.name_length);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    entry.kind = Kind::kFile;
    entry.size = size;
  } else if (IsFolderLink(attributes, reparse_tag)) {
    entry.kind = Kind::kFolderLink;
  } else {
    entry.kind = Kind::kFolder;
    entry.wide_offset = static_cast<uint32_t>(wide_names_.size());
    wide_names_.append(name, length);
    wide_names_.push_back(L'\0');
  }
  entries_.push_back(entry);
}

size_t FolderListing::MemoryBytes() const {
  return sizeof(*this) + entries_.capacity() * sizeof(Entry) +
         names_.capacity() + wide_names_.capacity() * sizeof(wchar_t);
}

void FolderListing::Clear() {
  std::vector<Entry>().swap(entries_);
  std::string().swap(names_);
  std::wstring().swap(wide_names_);
}

}  // namespace client
