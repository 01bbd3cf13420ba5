// Pictures decoded from and encoded to PNG and JPEG at several scales, as
// the image cache and window icons use them. The fixtures were written by
// another encoder, so a channel order or alpha form that our decoder and
// encoder got wrong in the same way still shows.

#include <cstdlib>
#include <vector>

#include "gtest/gtest.h"
#include "include/cef_image.h"

namespace {

// 3x2, RGBA rows: red, green, blue / white at alpha 128, transparent,
// (200,100,50) opaque.
const unsigned char kPng3x2[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00,
    0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00,
    0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d, 0x74, 0x66, 0x1a,
    0x00, 0x00, 0x00, 0x1c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63,
    0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x0c, 0x19, 0xfe, 0x03, 0xc9, 0xff,
    0xff, 0x1b, 0x18, 0x80, 0xe0, 0x44, 0x8a, 0xd1, 0x7f, 0x00, 0x9c,
    0xb6, 0x0b, 0xd5, 0x9a, 0x6c, 0x28, 0x85, 0x00, 0x00, 0x00, 0x00,
    0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
};

// 16x16: the top half (220,30,30), the bottom half (30,30,220).
const unsigned char kJpeg16x16[] = {
    0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01,
    0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xff, 0xdb, 0x00, 0x43,
    0x00, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x02, 0x01, 0x01, 0x01, 0x02,
    0x02, 0x02, 0x02, 0x02, 0x04, 0x03, 0x02, 0x02, 0x02, 0x02, 0x05, 0x04,
    0x04, 0x03, 0x04, 0x06, 0x05, 0x06, 0x06, 0x06, 0x05, 0x06, 0x06, 0x06,
    0x07, 0x09, 0x08, 0x06, 0x07, 0x09, 0x07, 0x06, 0x06, 0x08, 0x0b, 0x08,
    0x09, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x06, 0x08, 0x0b, 0x0c, 0x0b, 0x0a,
    0x0c, 0x09, 0x0a, 0x0a, 0x0a, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x02, 0x02,
    0x02, 0x02, 0x02, 0x02, 0x05, 0x03, 0x03, 0x05, 0x0a, 0x07, 0x06, 0x07,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x10, 0x03,
    0x01, 0x11, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xff, 0xc4, 0x00,
    0x15, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0xff, 0xc4, 0x00, 0x14,
    0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xc4, 0x00, 0x16, 0x01, 0x01,
    0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x09, 0x08, 0xff, 0xc4, 0x00, 0x14, 0x11, 0x01,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0xff, 0xda, 0x00, 0x0c, 0x03, 0x01, 0x00, 0x02,
    0x11, 0x03, 0x11, 0x00, 0x3f, 0x00, 0x96, 0xd9, 0xfd, 0x5f, 0x00, 0x4e,
    0x6b, 0xf8, 0x88, 0xe0, 0x3f, 0xff, 0xd9,
};

// Expected colour of one pixel, with channels 0 to 255. The fields are int so that subtracting a
// stored byte can go below zero before std::abs is applied.
struct Rgba {
  int r, g, b, a;
};

// Fetches the representation nearest `scale` as RGBA bytes with straight (postmultiplied) alpha
// and returns a copy of them. GetAsBitmap takes its size arguments by reference, so the caller's
// width and height are overwritten with the chosen representation's pixel size.
std::vector<unsigned char> Bitmap(CefRefPtr<CefImage> image,
                                  float scale,
                                  int* width,
                                  int* height) {
  CefRefPtr<CefBinaryValue> binary =
      image->GetAsBitmap(scale, CEF_COLOR_TYPE_RGBA_8888,
                         CEF_ALPHA_TYPE_POSTMULTIPLIED, *width, *height);
  // A null result becomes an empty vector instead of a dereference, so the caller's size assertion
  // reports the failure.
  std::vector<unsigned char> bytes(binary ? binary->GetSize() : 0);
  // GetData is called only when there is something to copy, which also keeps data() of an empty
  // vector out of the call.
  if (!bytes.empty())
    binary->GetData(bytes.data(), bytes.size(), 0);
  return bytes;
}

// Checks each channel separately within `tolerance` and names the coordinates and the channel on
// failure. It does no bounds check, so the caller must have asserted the buffer size first.
void ExpectPixel(const std::vector<unsigned char>& rgba,
                 int width,
                 int x,
                 int y,
                 Rgba want,
                 int tolerance) {
  // Rows are packed at width*4 bytes. For example, with width 3, pixel (2,1) starts at (1*3+2)*4 =
  // 20, which is the last four bytes of a 24-byte 3x2 buffer. The cast makes the product size_t
  // arithmetic.
  const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  EXPECT_LE(std::abs(p[0] - want.r), tolerance) << x << "," << y << " red";
  EXPECT_LE(std::abs(p[1] - want.g), tolerance) << x << "," << y << " green";
  EXPECT_LE(std::abs(p[2] - want.b), tolerance) << x << "," << y << " blue";
  EXPECT_LE(std::abs(p[3] - want.a), tolerance) << x << "," << y << " alpha";
}

// Listed in row-major order, so index i is pixel (i%3, i/3); index 4 is (1,1), the fully
// transparent one.
const Rgba kPngPixels[] = {{255, 0, 0, 255}, {0, 255, 0, 255},
                           {0, 0, 255, 255}, {255, 255, 255, 128},
                           {0, 0, 0, 0},     {200, 100, 50, 255}};

void ExpectPngPixels(const std::vector<unsigned char>& rgba) {
  // ASSERT in a void helper only leaves the helper, but it keeps the loop from reading past a
  // short buffer.
  ASSERT_EQ(3u * 2 * 4, rgba.size());
  for (int i = 0; i < 6; ++i) {
    // Alpha 128 goes through premultiplied storage: a step of rounding.
    ExpectPixel(rgba, 3, i % 3, i / 3, kPngPixels[i], i == 3 ? 2 : 0);
  }
}

// The reported width and height are the 3x2 of the scale-1 picture, not the 16x16 JPEG. Asking for
// scale 1.8 gives the 2.0 representation, the nearer of the two stored, together with its pixel
// size.
TEST(ImageTest, DecodesPngAndJpegAtTwoScales) {
  CefRefPtr<CefImage> image = CefImage::CreateImage();
  ASSERT_TRUE(image->AddPNG(1.0f, kPng3x2, sizeof(kPng3x2)));
  ASSERT_TRUE(image->AddJPEG(2.0f, kJpeg16x16, sizeof(kJpeg16x16)));
  EXPECT_FALSE(image->IsEmpty());
  EXPECT_TRUE(image->HasRepresentation(1.0f));
  EXPECT_TRUE(image->HasRepresentation(2.0f));
  EXPECT_EQ(3u, image->GetWidth());
  EXPECT_EQ(2u, image->GetHeight());

  float actual = 0;
  int width = 0;
  int height = 0;
  ASSERT_TRUE(image->GetRepresentationInfo(1.8f, actual, width, height));
  EXPECT_EQ(2.0f, actual);
  EXPECT_EQ(16, width);
  EXPECT_EQ(16, height);

  // Each Bitmap call overwrites width and height with the size of the representation it read.
  ExpectPngPixels(Bitmap(image, 1.0f, &width, &height));
  std::vector<unsigned char> jpeg = Bitmap(image, 2.0f, &width, &height);
  ASSERT_EQ(16u * 16 * 4, jpeg.size());
  // The two samples sit well inside the red top half and the blue bottom half, away from row 8
  // where the halves meet. A tolerance of 8 allows for JPEG's lossy colour.
  ExpectPixel(jpeg, 16, 4, 2, {220, 30, 30, 255}, 8);
  ExpectPixel(jpeg, 16, 12, 13, {30, 30, 220, 255}, 8);
}

// Encodes both representations, decodes them into a fresh image and expects the same pixels. The
// PNG keeps the exact expectations, transparent pixel included, while the JPEG tolerance rises to
// 12 for a second lossy pass.
TEST(ImageTest, ReencodedPicturesDecodeToTheSamePixels) {
  CefRefPtr<CefImage> image = CefImage::CreateImage();
  ASSERT_TRUE(image->AddPNG(1.0f, kPng3x2, sizeof(kPng3x2)));
  ASSERT_TRUE(image->AddJPEG(2.0f, kJpeg16x16, sizeof(kJpeg16x16)));

  int width = 0;
  int height = 0;
  CefRefPtr<CefBinaryValue> png = image->GetAsPNG(1.0f, true, width, height);
  ASSERT_TRUE(png);
  EXPECT_EQ(3, width);
  EXPECT_EQ(2, height);
  // 90 is the JPEG quality. Only the width is checked here.
  CefRefPtr<CefBinaryValue> jpeg = image->GetAsJPEG(2.0f, 90, width, height);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(16, width);

  // AddPNG and AddJPEG take a raw pointer and a size, so the encoded bytes are copied out of the
  // binary values first.
  std::vector<unsigned char> png_bytes(png->GetSize());
  png->GetData(png_bytes.data(), png_bytes.size(), 0);
  std::vector<unsigned char> jpeg_bytes(jpeg->GetSize());
  jpeg->GetData(jpeg_bytes.data(), jpeg_bytes.size(), 0);

  CefRefPtr<CefImage> again = CefImage::CreateImage();
  ASSERT_TRUE(again->AddPNG(1.0f, png_bytes.data(), png_bytes.size()));
  ASSERT_TRUE(again->AddJPEG(2.0f, jpeg_bytes.data(), jpeg_bytes.size()));
  ExpectPngPixels(Bitmap(again, 1.0f, &width, &height));
  std::vector<unsigned char> pixels = Bitmap(again, 2.0f, &width, &height);
  ASSERT_EQ(16u * 16 * 4, pixels.size());
  ExpectPixel(pixels, 16, 4, 2, {220, 30, 30, 255}, 12);
  ExpectPixel(pixels, 16, 12, 13, {30, 30, 220, 255}, 12);
}

TEST(ImageTest, PngWithoutTransparencyIsOpaque) {
  CefRefPtr<CefImage> image = CefImage::CreateImage();
  ASSERT_TRUE(image->AddPNG(1.0f, kPng3x2, sizeof(kPng3x2)));
  int width = 0;
  int height = 0;
  // with_transparency false: the re-decoded picture must have alpha 255 everywhere. Only the two
  // pixels that were opaque to begin with have their colour checked.
  CefRefPtr<CefBinaryValue> png = image->GetAsPNG(1.0f, false, width, height);
  ASSERT_TRUE(png);
  std::vector<unsigned char> bytes(png->GetSize());
  png->GetData(bytes.data(), bytes.size(), 0);
  CefRefPtr<CefImage> again = CefImage::CreateImage();
  ASSERT_TRUE(again->AddPNG(1.0f, bytes.data(), bytes.size()));
  std::vector<unsigned char> rgba = Bitmap(again, 1.0f, &width, &height);
  ASSERT_EQ(24u, rgba.size());
  ExpectPixel(rgba, 3, 0, 0, {255, 0, 0, 255}, 0);
  ExpectPixel(rgba, 3, 2, 1, {200, 100, 50, 255}, 0);
  // Starting at 3 and stepping by 4 visits each alpha byte (3, 7, ..., 23); i/4 names the pixel on
  // failure.
  for (size_t i = 3; i < rgba.size(); i += 4)
    EXPECT_EQ(255, rgba[i]) << i / 4;
}

// Each bad input goes to a fresh image, so a refused add must leave that image empty. The cases
// are garbage bytes, a fixture handed to the wrong decoder, a PNG cut to half its length, a null
// pointer, and a zero size.
TEST(ImageTest, RefusesWhatItCannotDecode) {
  const unsigned char kGarbage[] = {1, 2, 3, 4, 5, 6, 7, 8};
  const struct {
    bool png;
    const void* data;
    size_t size;
  } kCases[] = {
      {true, kGarbage, sizeof(kGarbage)},
      {false, kGarbage, sizeof(kGarbage)},
      // The bytes must be of the kind the caller names.
      {true, kJpeg16x16, sizeof(kJpeg16x16)},
      {false, kPng3x2, sizeof(kPng3x2)},
      // Cut short.
      {true, kPng3x2, sizeof(kPng3x2) / 2},
      {true, nullptr, 0},
      {true, kPng3x2, 0},
  };
  for (const auto& c : kCases) {
    CefRefPtr<CefImage> image = CefImage::CreateImage();
    // The flag picks the decoder, which lets one table cover both formats.
    const bool added = c.png ? image->AddPNG(1.0f, c.data, c.size)
                             : image->AddJPEG(1.0f, c.data, c.size);
    EXPECT_FALSE(added) << (c.png ? "png " : "jpeg ") << c.size;
    EXPECT_TRUE(image->IsEmpty());
  }

  // A scale that is taken already stays as it was.
  CefRefPtr<CefImage> image = CefImage::CreateImage();
  ASSERT_TRUE(image->AddPNG(1.0f, kPng3x2, sizeof(kPng3x2)));
  // Scale 1.0 already holds the 3x2 PNG, so the 16x16 JPEG is refused and the width stays 3, not
  // 16.
  EXPECT_FALSE(image->AddJPEG(1.0f, kJpeg16x16, sizeof(kJpeg16x16)));
  EXPECT_EQ(3u, image->GetWidth());

  int width = 0;
  int height = 0;
  // An image with no representation gives null for both encoders.
  CefRefPtr<CefImage> empty = CefImage::CreateImage();
  EXPECT_FALSE(empty->GetAsPNG(1.0f, true, width, height));
  EXPECT_FALSE(empty->GetAsJPEG(1.0f, 80, width, height));
}

}  // namespace
