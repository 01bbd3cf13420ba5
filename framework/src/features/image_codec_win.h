// PNG and JPEG to pixels and back, through the Windows Imaging Component.

#ifndef KOVREL_FRAMEWORK_FEATURES_IMAGE_CODEC_WIN_H_
#define KOVREL_FRAMEWORK_FEATURES_IMAGE_CODEC_WIN_H_

#include <cstddef>
#include <string>
#include <vector>

namespace image_codec {

enum class Container { kPng, kJpeg };

// Rows of 4-byte pixels in B, G, R, A order with straight (not
// premultiplied) alpha, top row first.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> bgra;
};

// Decodes the first frame of |data|. False when the bytes are not a picture
// of |container|'s kind or cannot be decoded; a JPEG given as PNG fails, so
// a caller's idea of the kind is checked rather than trusted.
bool Decode(Container container, const void* data, size_t size, Pixels* out);

// Encodes |pixels|; empty on failure. PNG keeps the alpha channel when
// |with_transparency|, otherwise it and JPEG drop it. |jpeg_quality| runs
// from 0 to 100.
std::string EncodePng(const Pixels& pixels, bool with_transparency);
std::string EncodeJpeg(const Pixels& pixels, int jpeg_quality);

}  // namespace image_codec

#endif  // KOVREL_FRAMEWORK_FEATURES_IMAGE_CODEC_WIN_H_
