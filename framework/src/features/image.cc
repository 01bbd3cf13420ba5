/*
 * Implements the image type as a map from scale factor to a bitmap kept in BGRA with premultiplied
 * alpha. AddBitmap converts incoming pixels into that form, and AddPNG and AddJPEG decode through
 * image_codec before calling it. Readers pick the representation nearest the requested scale with
 * Closest and convert it out, either to the caller's colour and alpha form or to straight alpha
 * for the PNG and JPEG encoders. One mutex guards the map, and decoding and encoding run outside
 * it.
 */
#include "include/cef_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "features/image_codec_win.h"
#include "include/base/cef_logging.h"

namespace {

struct Representation {
  int width = 0;
  int height = 0;
  // Always kept as BGRA with premultiplied alpha.
  std::vector<unsigned char> pixels;
};

// Converts 4-byte pixels between the colour orders and alpha forms.
void ConvertPixels(const unsigned char* in,
                   size_t pixel_count,
                   cef_color_type_t in_color,
                   cef_alpha_type_t in_alpha,
                   cef_color_type_t out_color,
                   cef_alpha_type_t out_alpha,
                   unsigned char* out) {
  // Each pixel is read into r, g, b and a, adjusted for alpha, then written in the output order;
  // for RGBA byte 0 is red, otherwise byte 0 is blue.
  for (size_t i = 0; i < pixel_count; ++i) {
    const unsigned char* p = in + i * 4;
    unsigned char r = in_color == CEF_COLOR_TYPE_RGBA_8888 ? p[0] : p[2];
    unsigned char g = p[1];
    unsigned char b = in_color == CEF_COLOR_TYPE_RGBA_8888 ? p[2] : p[0];
    // Opaque input ignores the stored alpha byte.
    unsigned char a = in_alpha == CEF_ALPHA_TYPE_OPAQUE ? 255 : p[3];
    // Unpremultiplying divides by alpha and clamps to 255, while alpha 0 and 255 leave the
    // channels unchanged. Example: r 64 with a 128 gives 64 * 255 / 128 = 127.
    if (in_alpha == CEF_ALPHA_TYPE_PREMULTIPLIED &&
        out_alpha == CEF_ALPHA_TYPE_POSTMULTIPLIED && a != 0 && a != 255) {
      r = static_cast<unsigned char>(std::min(255, r * 255 / a));
      g = static_cast<unsigned char>(std::min(255, g * 255 / a));
      b = static_cast<unsigned char>(std::min(255, b * 255 / a));
    } else if (in_alpha == CEF_ALPHA_TYPE_POSTMULTIPLIED &&
               out_alpha == CEF_ALPHA_TYPE_PREMULTIPLIED) {
      // Premultiplying scales by a / 255; for example, r 200 with a 128 gives 200 * 128 / 255 =
      // 100.
      r = static_cast<unsigned char>(r * a / 255);
      g = static_cast<unsigned char>(g * a / 255);
      b = static_cast<unsigned char>(b * a / 255);
    }
    unsigned char* q = out + i * 4;
    q[0] = out_color == CEF_COLOR_TYPE_RGBA_8888 ? r : b;
    q[1] = g;
    q[2] = out_color == CEF_COLOR_TYPE_RGBA_8888 ? b : r;
    // An opaque output writes 255 whatever the input alpha was.
    q[3] = out_alpha == CEF_ALPHA_TYPE_OPAQUE ? 255 : a;
  }
}

class ImageImpl : public CefImage {
 public:
  ImageImpl() {}

  bool IsEmpty() override {
    std::lock_guard<std::mutex> lock(lock_);
    return representations_.empty();
  }

  bool IsSame(CefRefPtr<CefImage> that) override {
    // Compares identity only, so two images with equal pixels are not the same.
    return that.get() == static_cast<CefImage*>(this);
  }

  bool AddBitmap(float scale_factor,
                 int pixel_width,
                 int pixel_height,
                 cef_color_type_t color_type,
                 cef_alpha_type_t alpha_type,
                 const void* pixel_data,
                 size_t pixel_data_size) override {
    // The data must be exactly width * height * 4 bytes; for example, 16x16 needs 1024.
    if (scale_factor <= 0 || pixel_width <= 0 || pixel_height <= 0 ||
        !pixel_data ||
        pixel_data_size !=
            static_cast<size_t>(pixel_width) * pixel_height * 4) {
      return false;
    }
    std::lock_guard<std::mutex> lock(lock_);
    // A scale that already has a representation is refused rather than replaced.
    if (representations_.count(scale_factor))
      return false;
    Representation rep;
    rep.width = pixel_width;
    rep.height = pixel_height;
    rep.pixels.resize(pixel_data_size);
    ConvertPixels(static_cast<const unsigned char*>(pixel_data),
                  pixel_data_size / 4, color_type, alpha_type,
                  CEF_COLOR_TYPE_BGRA_8888, CEF_ALPHA_TYPE_PREMULTIPLIED,
                  rep.pixels.data());
    representations_[scale_factor] = std::move(rep);
    return true;
  }

  bool AddPNG(float scale_factor,
              const void* png_data,
              size_t png_data_size) override {
    return AddEncoded(image_codec::Container::kPng, scale_factor, png_data,
                      png_data_size);
  }
  bool AddJPEG(float scale_factor,
               const void* jpeg_data,
               size_t jpeg_data_size) override {
    return AddEncoded(image_codec::Container::kJpeg, scale_factor, jpeg_data,
                      jpeg_data_size);
  }

  size_t GetWidth() override {
    std::lock_guard<std::mutex> lock(lock_);
    // Width in image units: the representation nearest scale 1, divided by its own scale. A
    // 64-pixel-wide bitmap at scale 2, with no scale-1 bitmap, gives 32.
    const Representation* rep = Closest(1.0f, nullptr);
    return rep ? static_cast<size_t>(rep->width / ScaleOf(rep)) : 0;
  }

  size_t GetHeight() override {
    std::lock_guard<std::mutex> lock(lock_);
    const Representation* rep = Closest(1.0f, nullptr);
    return rep ? static_cast<size_t>(rep->height / ScaleOf(rep)) : 0;
  }

  bool HasRepresentation(float scale_factor) override {
    std::lock_guard<std::mutex> lock(lock_);
    return representations_.count(scale_factor) > 0;
  }

  bool RemoveRepresentation(float scale_factor) override {
    std::lock_guard<std::mutex> lock(lock_);
    return representations_.erase(scale_factor) > 0;
  }

  bool GetRepresentationInfo(float scale_factor,
                             float& actual_scale_factor,
                             int& pixel_width,
                             int& pixel_height) override {
    std::lock_guard<std::mutex> lock(lock_);
    const Representation* rep = Closest(scale_factor, &actual_scale_factor);
    if (!rep)
      return false;
    pixel_width = rep->width;
    pixel_height = rep->height;
    return true;
  }

  CefRefPtr<CefBinaryValue> GetAsBitmap(float scale_factor,
                                        cef_color_type_t color_type,
                                        cef_alpha_type_t alpha_type,
                                        int& pixel_width,
                                        int& pixel_height) override {
    std::lock_guard<std::mutex> lock(lock_);
    // The result is always a fresh copy, converted to the requested colour order and alpha form.
    const Representation* rep = Closest(scale_factor, nullptr);
    if (!rep)
      return nullptr;
    std::vector<unsigned char> out(rep->pixels.size());
    ConvertPixels(rep->pixels.data(), rep->pixels.size() / 4,
                  CEF_COLOR_TYPE_BGRA_8888, CEF_ALPHA_TYPE_PREMULTIPLIED,
                  color_type, alpha_type, out.data());
    pixel_width = rep->width;
    pixel_height = rep->height;
    return CefBinaryValue::Create(out.data(), out.size());
  }

  CefRefPtr<CefBinaryValue> GetAsPNG(float scale_factor,
                                     bool with_transparency,
                                     int& pixel_width,
                                     int& pixel_height) override {
    image_codec::Pixels pixels;
    // StraightPixels takes the lock only while copying, so encoding runs unlocked.
    if (!StraightPixels(scale_factor, &pixels))
      return nullptr;
    return Finish(image_codec::EncodePng(pixels, with_transparency), pixels,
                  pixel_width, pixel_height);
  }

  CefRefPtr<CefBinaryValue> GetAsJPEG(float scale_factor,
                                      int quality,
                                      int& pixel_width,
                                      int& pixel_height) override {
    image_codec::Pixels pixels;
    if (!StraightPixels(scale_factor, &pixels))
      return nullptr;
    return Finish(image_codec::EncodeJpeg(pixels, quality), pixels, pixel_width,
                  pixel_height);
  }

 private:
  bool AddEncoded(image_codec::Container container,
                  float scale_factor,
                  const void* data,
                  size_t size) {
    // HasRepresentation takes the lock itself, so it is called while no lock is held here.
    // AddBitmap checks the scale again under the lock, so a representation added during decoding
    // still makes this call fail.
    if (scale_factor <= 0 || HasRepresentation(scale_factor))
      return false;
    // Decoding runs outside the lock: it is slow and touches no state here.
    image_codec::Pixels pixels;
    if (!image_codec::Decode(container, data, size, &pixels))
      return false;
    // The codec output is treated as straight-alpha BGRA, and AddBitmap premultiplies it.
    return AddBitmap(scale_factor, pixels.width, pixels.height,
                     CEF_COLOR_TYPE_BGRA_8888, CEF_ALPHA_TYPE_POSTMULTIPLIED,
                     pixels.bgra.data(), pixels.bgra.size());
  }

  // The representation closest to |scale_factor| with straight alpha, as
  // the encoders take it.
  bool StraightPixels(float scale_factor, image_codec::Pixels* out) {
    std::lock_guard<std::mutex> lock(lock_);
    const Representation* rep = Closest(scale_factor, nullptr);
    if (!rep)
      return false;
    out->width = rep->width;
    out->height = rep->height;
    out->bgra.resize(rep->pixels.size());
    ConvertPixels(rep->pixels.data(), rep->pixels.size() / 4,
                  CEF_COLOR_TYPE_BGRA_8888, CEF_ALPHA_TYPE_PREMULTIPLIED,
                  CEF_COLOR_TYPE_BGRA_8888, CEF_ALPHA_TYPE_POSTMULTIPLIED,
                  out->bgra.data());
    return true;
  }

  // An empty encoder result means failure, and the sizes are written only on success.
  static CefRefPtr<CefBinaryValue> Finish(const std::string& bytes,
                                          const image_codec::Pixels& pixels,
                                          int& pixel_width,
                                          int& pixel_height) {
    if (bytes.empty())
      return nullptr;
    pixel_width = pixels.width;
    pixel_height = pixels.height;
    return CefBinaryValue::Create(bytes.data(), bytes.size());
  }

  // Finds the map key of |rep| by address and falls back to 1 when |rep| is not in the map.
  float ScaleOf(const Representation* rep) const {
    for (const auto& entry : representations_) {
      if (&entry.second == rep)
        return entry.first;
    }
    return 1.0f;
  }

  // Scans for the smallest distance. On a tie the smaller key wins, since a later key must be
  // strictly closer to replace it; keys 1 and 2 asked for 1.5 give 1. |actual| receives the chosen
  // key and is left untouched on an empty map.
  const Representation* Closest(float scale_factor, float* actual) const {
    const Representation* best = nullptr;
    float best_distance = 0;
    for (const auto& entry : representations_) {
      const float distance = std::fabs(entry.first - scale_factor);
      if (!best || distance < best_distance) {
        best = &entry.second;
        best_distance = distance;
        if (actual)
          *actual = entry.first;
      }
    }
    return best;
  }

  std::mutex lock_;
  // Keyed by the exact float scale, so HasRepresentation and RemoveRepresentation need the same
  // value that was added.
  std::map<float, Representation> representations_;

  IMPLEMENT_REFCOUNTING(ImageImpl);
};

}  // namespace

// static
CefRefPtr<CefImage> CefImage::CreateImage() {
  return new ImageImpl();
}
