/*
 * Reads a disk file on Windows through a handle, behind the CefReadHandler interface. The handle's
 * own file pointer and position_ move together under mutex_: Read advances both, and Seek moves
 * the pointer first and records position_ only if that worked. The size is read once at open and
 * bounds Read, Seek and Eof, so later growth of the file is not seen.
 */
#include "streams/file_read_handler_win.h"

#include <windows.h>

#include <algorithm>
#include <mutex>

#include "streams/seek_target.h"

namespace cef_streams {

namespace {

class FileReadHandler : public CefReadHandler {
 public:
  FileReadHandler(HANDLE file, int64 size) : file_(file), size_(size) {}

  size_t Read(void* ptr, size_t size, size_t n) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (size == 0 || n == 0 || position_ >= size_)
      return 0;
    // Whole items only, as fread would report them.
    const uint64_t left = static_cast<uint64_t>(size_ - position_);
    // Example: item size 4, n 10, 22 bytes left gives min(10, 5) * 4 = 20 bytes.
    const uint64_t want = std::min<uint64_t>(n, left / size) * size;
    char* out = static_cast<char*>(ptr);
    uint64_t done = 0;
    while (done < want) {
      // One ReadFile call takes a DWORD count, so reads go in pieces of at most 1 << 30 bytes.
      const DWORD chunk =
          static_cast<DWORD>(std::min<uint64_t>(want - done, 1u << 30));
      DWORD got = 0;
      // A read of 0 bytes means end of file; stop with what has arrived.
      if (!::ReadFile(file_, out + done, chunk, &got, nullptr) || got == 0)
        break;
      done += got;
    }
    // A file that shrank underneath us: report what arrived, rewinding any
    // partial item so that the position matches the items returned.
    const uint64_t whole = done - done % size;
    position_ += static_cast<int64>(whole);
    if (whole != done)
      MoveTo(position_);
    return static_cast<size_t>(whole / size);
  }

  int Seek(int64 offset, int whence) override {
    std::lock_guard<std::mutex> lock(mutex_);
    int64 target = 0;
    if (!SeekTarget(offset, whence, position_, size_, &target) ||
        !MoveTo(target)) {
      return -1;
    }
    position_ = target;
    return 0;
  }

  int64 Tell() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return position_;
  }

  int Eof() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return position_ >= size_ ? 1 : 0;
  }

  bool MayBlock() override { return true; }

 private:
  // Private because the reference count deletes the object; closing the handle here ends its use.
  ~FileReadHandler() override { ::CloseHandle(file_); }

  bool MoveTo(int64 target) {
    LARGE_INTEGER distance;
    distance.QuadPart = target;
    return ::SetFilePointerEx(file_, distance, nullptr, FILE_BEGIN) != 0;
  }

  std::mutex mutex_;
  const HANDLE file_;
  const int64 size_;
  int64 position_ = 0;
  IMPLEMENT_REFCOUNTING(FileReadHandler);
};

}  // namespace

CefRefPtr<CefReadHandler> OpenFileReadHandler(const std::wstring& path) {
  if (path.empty())
    return nullptr;
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return nullptr;
  LARGE_INTEGER size;
  // Only disk files are accepted, so pipes and character devices are refused; the handle is closed
  // on this path since no handler takes it.
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size)) {
    ::CloseHandle(file);
    return nullptr;
  }
  return new FileReadHandler(file, size.QuadPart);
}

}  // namespace cef_streams
