// Where a Seek lands in a stream of known size.

#ifndef CEF_SRC_STREAMS_SEEK_TARGET_H_
#define CEF_SRC_STREAMS_SEEK_TARGET_H_

#include <cstdio>
#include <limits>

#include "include/internal/cef_types.h"

namespace cef_streams {

// The new position for fseek-style |offset| and |whence|, given the current
// |position| and the stream's |size|. False when it would fall before the
// start or past the end: the position then stays where it was.
inline bool SeekTarget(int64 offset,
                       int whence,
                       int64 position,
                       int64 size,
                       int64* target) {
  int64 base;
  switch (whence) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = position;
      break;
    case SEEK_END:
      base = size;
      break;
    default:
      return false;
  }
  if (offset > 0 && base > std::numeric_limits<int64>::max() - offset)
    return false;
  const int64 result = base + offset;
  if (result < 0 || result > size)
    return false;
  *target = result;
  return true;
}

}  // namespace cef_streams

#endif  // CEF_SRC_STREAMS_SEEK_TARGET_H_
