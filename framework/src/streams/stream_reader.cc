/*
 * Implements CefStreamReader's factories. Every reader is a HandlerStreamReader that passes each
 * call unchanged to a CefReadHandler: a Windows file handler, a DataReadHandler over its own copy
 * of a buffer, or one the caller supplies. Position, end of stream and locking all live in the
 * handler.
 */
#include "include/cef_stream.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <string>

#include "streams/file_read_handler_win.h"
#include "streams/seek_target.h"

namespace {

// Owns a copy of the bytes, so callers may hand over a temporary buffer.
class DataReadHandler : public CefReadHandler {
 public:
  DataReadHandler(const void* data, size_t size)
      : data_(static_cast<const char*>(data), size) {}

  // Only whole items are copied. Example: 10 bytes at offset 3, item size 4, n 5: 7 bytes left
  // give 1 item, 4 bytes copied, offset becomes 7.
  size_t Read(void* ptr, size_t size, size_t n) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // A zero item size or count returns 0 and leaves the offset where it was.
    if (size == 0 || n == 0)
      return 0;
    const size_t left = data_.size() - offset_;
    const size_t items = std::min(n, left / size);
    std::copy_n(data_.data() + offset_, items * size, static_cast<char*>(ptr));
    offset_ += items * size;
    return items;
  }

  int Seek(int64 offset, int whence) override {
    std::lock_guard<std::mutex> lock(mutex_);
    int64 target = 0;
    // SeekTarget allows positions from 0 up to the data size; on failure offset_ keeps its value.
    if (!cef_streams::SeekTarget(offset, whence, static_cast<int64>(offset_),
                                 static_cast<int64>(data_.size()), &target)) {
      return -1;
    }
    offset_ = static_cast<size_t>(target);
    return 0;
  }

  int64 Tell() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int64>(offset_);
  }

  int Eof() override {
    std::lock_guard<std::mutex> lock(mutex_);
    // True as soon as the last byte is read, and at once for empty data.
    return offset_ >= data_.size() ? 1 : 0;
  }

  bool MayBlock() override { return false; }

 private:
  std::mutex mutex_;
  const std::string data_;
  size_t offset_ = 0;
  IMPLEMENT_REFCOUNTING(DataReadHandler);
};

class HandlerStreamReader : public CefStreamReader {
 public:
  explicit HandlerStreamReader(CefRefPtr<CefReadHandler> handler)
      : handler_(handler) {}

  size_t Read(void* ptr, size_t size, size_t n) override {
    return handler_->Read(ptr, size, n);
  }
  int Seek(int64 offset, int whence) override {
    return handler_->Seek(offset, whence);
  }
  int64 Tell() override { return handler_->Tell(); }
  int Eof() override { return handler_->Eof(); }
  bool MayBlock() override { return handler_->MayBlock(); }

 private:
  const CefRefPtr<CefReadHandler> handler_;
  IMPLEMENT_REFCOUNTING(HandlerStreamReader);
};

}  // namespace

CefRefPtr<CefStreamReader> CefStreamReader::CreateForFile(
    const CefString& fileName) {
  CefRefPtr<CefReadHandler> handler =
      cef_streams::OpenFileReadHandler(fileName.ToWString());
  // Null when the file cannot be opened as a disk file.
  return handler ? new HandlerStreamReader(handler) : nullptr;
}

CefRefPtr<CefStreamReader> CefStreamReader::CreateForData(void* data,
                                                          size_t size) {
  // Null data with size 0 still gives a valid empty stream.
  if (!data && size > 0)
    return nullptr;
  return new HandlerStreamReader(new DataReadHandler(data, size));
}

CefRefPtr<CefStreamReader> CefStreamReader::CreateForHandler(
    CefRefPtr<CefReadHandler> handler) {
  return handler ? new HandlerStreamReader(handler) : nullptr;
}
