// A media source named by a URN, and the rule that says which URNs name one.

#ifndef KOVREL_FRAMEWORK_ENGINE_MEDIA_MEDIA_SOURCE_H_
#define KOVREL_FRAMEWORK_ENGINE_MEDIA_MEDIA_SOURCE_H_

#include <string>

#include "include/cef_media_router.h"

namespace engine {

enum class MediaKind { kNone, kCast, kDial };

// What |urn| names: a Cast application ("cast:" and at least one character),
// a DIAL application ("dial:" likewise), or nothing. The scheme is matched
// without regard to case, as URL schemes are.
MediaKind MediaKindOfUrn(const std::string& urn);

class MediaSourceImpl : public CefMediaSource {
 public:
  // Null when |urn| names no source.
  static CefRefPtr<MediaSourceImpl> Create(const std::string& urn);

  MediaKind kind() const { return kind_; }

  CefString GetId() override { return urn_; }
  bool IsCastSource() override { return kind_ == MediaKind::kCast; }
  bool IsDialSource() override { return kind_ == MediaKind::kDial; }

 private:
  MediaSourceImpl(const std::string& urn, MediaKind kind)
      : urn_(urn), kind_(kind) {}

  const std::string urn_;
  const MediaKind kind_;
  IMPLEMENT_REFCOUNTING(MediaSourceImpl);
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_MEDIA_MEDIA_SOURCE_H_
