#ifndef KOVREL_UNITTESTS_KOVREL_SCAN_FIXTURE_WIN_H_
#define KOVREL_UNITTESTS_KOVREL_SCAN_FIXTURE_WIN_H_

#include <windows.h>

#include <cstdint>
#include <string>

namespace kovrel_test {

// A folder tree that a test builds for itself in a fresh temporary folder;
// everything is removed again when the fixture goes away.
class ScanFixture {
 public:
  ScanFixture();
  ~ScanFixture();

  ScanFixture(const ScanFixture&) = delete;
  ScanFixture& operator=(const ScanFixture&) = delete;

  // Root of the tree: UTF-8, Windows form, no trailing backslash.
  const std::string& root() const { return root_; }
  // |relative| is UTF-8 with backslashes between its parts.
  std::string Path(const std::string& relative) const;

  // Creates a folder (and any missing parents).
  void AddFolder(const std::string& relative);
  // Creates a file of |size| bytes; large sizes are made sparse.
  void AddFile(const std::string& relative, uint64_t size);

  // True when the process runs under Wine, where the Linux side of the file
  // system can make entries Windows cannot (links, unusual names).
  static bool UnderWine();

  // Linux path of the tree's root (Wine only).
  std::string UnixRoot() const;

  // Runs |script| with /bin/sh inside the tree's root (Wine only) and
  // returns its exit status, or -1 when it could not be run.
  int RunShell(const std::string& script) const;

 private:
  std::wstring base_;  // holds the tree and the shell's work files
  std::string root_;
};

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

// The same file name as a Linux path (Wine only); empty when unknown.
std::string UnixPath(const std::wstring& windows_path);
// The Windows form of a Linux path (Wine only); empty when unknown.
std::wstring WindowsPath(const std::string& unix_path);

}  // namespace kovrel_test

#endif  // KOVREL_UNITTESTS_KOVREL_SCAN_FIXTURE_WIN_H_
