/*
 * Loads window images in three thread hops. LoadImages, on the UI thread, answers what it can from
 * image_map_. LoadMissing, on the file background thread, reads the bytes of the rest.
 * UpdateCache, back on the UI thread, builds CefImage objects, stores them and runs the callback.
 * Each hop carries the info list plus a vector matched to it by position, so results always come
 * back in request order.
 */
#include "tests/kovrel/browser/image_cache.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "include/base/cef_bind.h"
#include "include/base/cef_logging.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_helpers.h"

namespace client {

namespace {

// Marker id: an info carrying it yields a null image at its position and is never looked up,
// loaded or cached.
const char kEmptyId[] = "__empty";

// Takes the text after the last dot of the whole path, lowercased, so "Photo.JPG" gives "jpg"; a
// path without a dot gives an empty string.
std::string ExtensionOf(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos)
    return std::string();
  std::string extension = path.substr(dot + 1);
  std::transform(
      extension.begin(), extension.end(), extension.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      });
  return extension;
}

// The application ships no images of its own; every lookup fails and the
// caller reports it.
bool LoadImageResource(const std::string& name, std::string* contents) {
  return false;
}

}  // namespace

bool ReadFileToString(const std::string& path,
                      std::string* contents,
                      size_t max_size) {
  // Blocking file access would stall the browser's own threads.
  if (CefCurrentlyOn(TID_UI) || CefCurrentlyOn(TID_IO))
    return false;

  // Cleared first so that a failure to open leaves no stale bytes behind.
  contents->clear();
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return false;

  // The 64 KiB buffer lives on the stack, so a call needs that much stack.
  const size_t kBufferSize = 1 << 16;
  char buffer[kBufferSize];
  size_t total = 0;
  bool ok = true;
  for (;;) {
    const size_t read = std::fread(buffer, 1, kBufferSize, file);
    if (read > 0) {
      // Worked case, max_size 100000: the first read of 65536 fits, so total becomes 65536. A
      // final read of 34465 leaves room for 34464; those are appended, and the result is false
      // with a truncated string.
      const size_t room = max_size - total;
      contents->append(buffer, std::min(read, room));
      if (read > room) {
        ok = false;
        break;
      }
      total += read;
    }
    // A short read means end of file or an error, and ferror tells the two apart.
    if (read < kBufferSize) {
      ok = !std::ferror(file);
      break;
    }
  }
  std::fclose(file);
  return ok;
}

// static
ImageCache::ImageInfo ImageCache::ImageInfo::Empty() {
  // Internal with no reps; LoadImages and UpdateCache recognise it by id alone.
  return ImageInfo(kEmptyId, ImageRepSet(), true, false);
}

// static
ImageCache::ImageInfo ImageCache::ImageInfo::Create1x(
    const std::string& id,
    const std::string& path_1x,
    bool internal) {
  ImageRepSet reps;
  reps.push_back(ImageRep(path_1x, 1.0f));
  return ImageInfo(id, reps, internal, false);
}

// static
ImageCache::ImageInfo ImageCache::ImageInfo::Create2x(
    const std::string& id,
    const std::string& path_1x,
    const std::string& path_2x,
    bool internal) {
  ImageRepSet reps;
  reps.push_back(ImageRep(path_1x, 1.0f));
  reps.push_back(ImageRep(path_2x, 2.0f));
  return ImageInfo(id, reps, internal, false);
}

// static
ImageCache::ImageInfo ImageCache::ImageInfo::Create2x(const std::string& id) {
  // For example, id "logo" names "logo.1x.png" and "logo.2x.png".
  return Create2x(id, id + ".1x.png", id + ".2x.png", true);
}

ImageCache::ImageCache() {}

// static
ImageCache::ImageType ImageCache::GetImageType(const std::string& path) {
  // Unknown types make LoadImageContents fail before any bytes are read.
  const std::string extension = ExtensionOf(path);
  if (extension == "png")
    return TYPE_PNG;
  if (extension == "jpg" || extension == "jpeg")
    return TYPE_JPEG;
  return TYPE_NONE;
}

void ImageCache::LoadImages(const ImageInfoSet& image_info,
                            const LoadImagesCallback& callback) {
  DCHECK(!image_info.empty());
  DCHECK(!callback.is_null());

  // The self reference held by the posted task keeps the cache alive until the repost runs.
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI,
                base::Bind(&ImageCache::LoadImages, CefRefPtr<ImageCache>(this),
                           image_info, callback));
    return;
  }

  ImageSet images;
  bool missing = false;
  for (const auto& info : image_info) {
    if (info.id == kEmptyId) {
      images.push_back(nullptr);
      continue;
    }
    // A cache hit is reused unless force_reload is set.
    auto it = image_map_.find(info.id);
    if (it != image_map_.end() && !info.force_reload) {
      images.push_back(it->second);
      continue;
    }
    // Erased so that UpdateCache's insert, which never overwrites, can store the reloaded image.
    if (it != image_map_.end())
      image_map_.erase(it);
    images.push_back(nullptr);
    missing = true;
  }

  // Everything was cached or empty, so the callback runs synchronously, inside this call.
  if (!missing) {
    callback.Run(images);
    return;
  }

  // images holds cached hits and nulls; LoadMissing passes the hits through untouched.
  CefPostTask(TID_FILE_BACKGROUND,
              base::Bind(&ImageCache::LoadMissing, CefRefPtr<ImageCache>(this),
                         image_info, images, callback));
}

CefRefPtr<CefImage> ImageCache::GetCachedImage(const std::string& image_id) {
  CEF_REQUIRE_UI_THREAD();
  auto it = image_map_.find(image_id);
  return it != image_map_.end() ? it->second : nullptr;
}

void ImageCache::LoadMissing(const ImageInfoSet& image_info,
                             const ImageSet& images,
                             const LoadImagesCallback& callback) {
  CEF_REQUIRE_FILE_BACKGROUND_THREAD();
  DCHECK_EQ(image_info.size(), images.size());

  ImageContentSet contents;
  for (size_t i = 0; i < image_info.size(); ++i) {
    ImageContent content;
    // A cached image travels in content.image, which UpdateCache hands back unchanged.
    if (images[i]) {
      content.image = images[i];
    } else if (image_info[i].id != kEmptyId) {
      // A failure is logged inside; what loaded before it is kept.
      LoadImageContents(image_info[i], &content);
    }
    contents.push_back(content);
  }

  CefPostTask(TID_UI,
              base::Bind(&ImageCache::UpdateCache, CefRefPtr<ImageCache>(this),
                         image_info, contents, callback));
}

// static
bool ImageCache::LoadImageContents(const ImageInfo& info,
                                   ImageContent* content) {
  // Reps are read in listed order, and reading stops at the first failure.
  for (const auto& rep : info.reps) {
    ImageType type = TYPE_NONE;
    std::string rep_contents;
    if (!LoadImageContents(rep.path, info.internal, &type, &rep_contents)) {
      LOG(ERROR) << "Failed to load image " << info.id << " from path "
                 << rep.path;
      return false;
    }
    content->contents.push_back(
        ImageContent::RepContent(type, rep.scale_factor, rep_contents));
  }
  return true;
}

// static
bool ImageCache::LoadImageContents(const std::string& path,
                                   bool internal,
                                   ImageType* type,
                                   std::string* contents) {
  *type = GetImageType(path);
  if (*type == TYPE_NONE)
    return false;

  if (internal) {
    if (!LoadImageResource(path, contents))
      return false;
  } else if (!ReadFileToString(path, contents)) {
    return false;
  }
  // An empty file or resource counts as a failure.
  return !contents->empty();
}

void ImageCache::UpdateCache(const ImageInfoSet& image_info,
                             const ImageContentSet& contents,
                             const LoadImagesCallback& callback) {
  CEF_REQUIRE_UI_THREAD();
  DCHECK_EQ(image_info.size(), contents.size());

  ImageSet images;
  for (size_t i = 0; i < image_info.size(); ++i) {
    // Already-cached images skip creation and caching.
    if (contents[i].image) {
      images.push_back(contents[i].image);
      continue;
    }
    if (image_info[i].id == kEmptyId) {
      images.push_back(nullptr);
      continue;
    }
    // Null when nothing was read or any rep fails to decode.
    CefRefPtr<CefImage> image = CreateImage(image_info[i].id, contents[i]);
    // A failure is remembered too, so that it is not retried without a
    // reload. An entry made meanwhile by another request stays.
    image_map_.insert(std::make_pair(image_info[i].id, image));
    images.push_back(image);
  }

  callback.Run(images);
}

// static
CefRefPtr<CefImage> ImageCache::CreateImage(const std::string& image_id,
                                            const ImageContent& content) {
  if (content.contents.empty())
    return nullptr;

  CefRefPtr<CefImage> image = CefImage::CreateImage();
  if (!image)
    return nullptr;
  // If any rep fails to decode, the whole image is dropped rather than returned partly built.
  for (const auto& rep : content.contents) {
    const std::string& bytes = rep.contents;
    if (rep.type == TYPE_PNG) {
      if (!image->AddPNG(rep.scale_factor, bytes.data(), bytes.size())) {
        LOG(ERROR) << "Failed to create image " << image_id << " for PNG@"
                   << rep.scale_factor;
        return nullptr;
      }
    } else if (rep.type == TYPE_JPEG) {
      if (!image->AddJPEG(rep.scale_factor, bytes.data(), bytes.size())) {
        LOG(ERROR) << "Failed to create image " << image_id << " for JPG@"
                   << rep.scale_factor;
        return nullptr;
      }
    } else {
      // TYPE_NONE cannot be decoded, so the image is dropped.
      return nullptr;
    }
  }
  return image;
}

}  // namespace client
