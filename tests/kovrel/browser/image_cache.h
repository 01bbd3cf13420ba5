#ifndef KOVREL_BROWSER_IMAGE_CACHE_H_
#define KOVREL_BROWSER_IMAGE_CACHE_H_

#include <map>
#include <string>
#include <vector>

#include "include/base/cef_callback.h"
#include "include/cef_base.h"
#include "include/cef_image.h"

namespace client {

// Images for windows, loaded once and kept by identifier. Files are read on
// a framework file thread and the images built on the UI thread, so that no
// window waits on the disk.
class ImageCache : public CefBaseRefCounted {
 public:
  ImageCache();

  // What to load for one identifier.
  struct ImageRep {
    ImageRep(const std::string& path, float scale_factor)
        : path(path), scale_factor(scale_factor) {}
    std::string path;
    float scale_factor;
  };
  typedef std::vector<ImageRep> ImageRepSet;

  struct ImageInfo {
    ImageInfo(const std::string& id,
              const ImageRepSet& reps,
              bool internal,
              bool force_reload)
        : id(id), reps(reps), internal(internal), force_reload(force_reload) {}

    // No image wanted at this position.
    static ImageInfo Empty();
    static ImageInfo Create1x(const std::string& id,
                              const std::string& path_1x,
                              bool internal);
    static ImageInfo Create2x(const std::string& id,
                              const std::string& path_1x,
                              const std::string& path_2x,
                              bool internal);
    // |id|.1x.png and |id|.2x.png among the application's own resources.
    static ImageInfo Create2x(const std::string& id);

    std::string id;
    ImageRepSet reps;
    // The paths name resources of the application rather than files.
    bool internal;
    // Replace a cached image with this id.
    bool force_reload;
  };
  typedef std::vector<ImageInfo> ImageInfoSet;

  typedef std::vector<CefRefPtr<CefImage>> ImageSet;
  typedef base::Callback<void(const ImageSet& /*images*/)> LoadImagesCallback;

  // Delivers one image per info, in order, null where loading failed. Any
  // thread; |callback| runs on the UI thread.
  void LoadImages(const ImageInfoSet& image_info,
                  const LoadImagesCallback& callback);

  // The cached image for |image_id|, or null. UI thread only.
  CefRefPtr<CefImage> GetCachedImage(const std::string& image_id);

  // Type of a representation, from its file extension.
  enum ImageType {
    TYPE_NONE,
    TYPE_PNG,
    TYPE_JPEG,
  };
  static ImageType GetImageType(const std::string& path);

 private:
  // What one info came to after the file step.
  struct ImageContent {
    struct RepContent {
      RepContent(ImageType type,
                 float scale_factor,
                 const std::string& contents)
          : type(type), scale_factor(scale_factor), contents(contents) {}
      ImageType type;
      float scale_factor;
      std::string contents;
    };
    std::vector<RepContent> contents;
    CefRefPtr<CefImage> image;
  };
  typedef std::vector<ImageContent> ImageContentSet;

  void LoadMissing(const ImageInfoSet& image_info,
                   const ImageSet& images,
                   const LoadImagesCallback& callback);
  static bool LoadImageContents(const ImageInfo& info, ImageContent* content);
  static bool LoadImageContents(const std::string& path,
                                bool internal,
                                ImageType* type,
                                std::string* contents);
  void UpdateCache(const ImageInfoSet& image_info,
                   const ImageContentSet& contents,
                   const LoadImagesCallback& callback);
  static CefRefPtr<CefImage> CreateImage(const std::string& image_id,
                                         const ImageContent& content);

  // UI thread only.
  std::map<std::string, CefRefPtr<CefImage>> image_map_;

  IMPLEMENT_REFCOUNTING(ImageCache);
  DISALLOW_COPY_AND_ASSIGN(ImageCache);
};

// Reads the whole file at |path| into |contents|, refusing more than
// |max_size| bytes. Blocking, so refused on the framework UI and IO threads.
bool ReadFileToString(const std::string& path,
                      std::string* contents,
                      size_t max_size = static_cast<size_t>(-1));

}  // namespace client

#endif  // KOVREL_BROWSER_IMAGE_CACHE_H_
