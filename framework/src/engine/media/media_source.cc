/*
 * Decides whether a URN names a Cast or DIAL source by matching its scheme without regard to case.
 * A source object is built only for a URN that does name one.
 */
#include "engine/media/media_source.h"

#include <cctype>

namespace engine {

namespace {

bool HasScheme(const std::string& urn, const char* scheme) {
  size_t i = 0;
  // Only the URN's characters are lowered, since the schemes given are lowercase; "CAST:x" matches
  // "cast:", but "cast:" alone does not.
  for (; scheme[i]; ++i) {
    if (i >= urn.size() ||
        std::tolower(static_cast<unsigned char>(urn[i])) != scheme[i]) {
      return false;
    }
  }
  // A bare scheme names no application.
  return urn.size() > i;
}

}  // namespace

MediaKind MediaKindOfUrn(const std::string& urn) {
  if (HasScheme(urn, "cast:"))
    return MediaKind::kCast;
  if (HasScheme(urn, "dial:"))
    return MediaKind::kDial;
  return MediaKind::kNone;
}

CefRefPtr<MediaSourceImpl> MediaSourceImpl::Create(const std::string& urn) {
  const MediaKind kind = MediaKindOfUrn(urn);
  if (kind == MediaKind::kNone)
    return nullptr;
  return new MediaSourceImpl(urn, kind);
}

}  // namespace engine
