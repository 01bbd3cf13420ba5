// Readable byte streams: a file, a block of memory, or anything the
// application supplies through a CefReadHandler. Resource handlers read
// response bodies from them.

#ifndef CEF_INCLUDE_CEF_STREAM_H_
#define CEF_INCLUDE_CEF_STREAM_H_

#include <cstddef>
#include <cstdio>

#include "include/cef_base.h"

// The application's own source of bytes behind a stream reader. Called on
// whatever thread reads the stream.
class CefReadHandler : public virtual CefBaseRefCounted {
 public:
  // Reads up to |n| items of |size| bytes into |ptr|; returns the number of
  // whole items read (0 at the end or on error).
  virtual size_t Read(void* ptr, size_t size, size_t n) = 0;

  // Moves the position like fseek: |whence| is SEEK_SET, SEEK_CUR or
  // SEEK_END. Returns 0 on success, non-zero when the position is invalid.
  virtual int Seek(int64 offset, int whence) = 0;

  // The current position in bytes.
  virtual int64 Tell() = 0;

  // Non-zero once the position is at the end.
  virtual int Eof() = 0;

  // True when reading may wait for the disk or the network, so that the
  // caller keeps it off threads that must stay responsive.
  virtual bool MayBlock() = 0;
};

class CefStreamReader : public virtual CefBaseRefCounted {
 public:
  // A stream over the file at |fileName|; null when it cannot be opened.
  static CefRefPtr<CefStreamReader> CreateForFile(const CefString& fileName);

  // A stream over a copy of |size| bytes at |data|: the caller's buffer may
  // go away as soon as this returns.
  static CefRefPtr<CefStreamReader> CreateForData(void* data, size_t size);

  // A stream that forwards every call to |handler|; null without one.
  static CefRefPtr<CefStreamReader> CreateForHandler(
      CefRefPtr<CefReadHandler> handler);

  // As CefReadHandler.
  virtual size_t Read(void* ptr, size_t size, size_t n) = 0;
  virtual int Seek(int64 offset, int whence) = 0;
  virtual int64 Tell() = 0;
  virtual int Eof() = 0;
  virtual bool MayBlock() = 0;
};

#endif  // CEF_INCLUDE_CEF_STREAM_H_
