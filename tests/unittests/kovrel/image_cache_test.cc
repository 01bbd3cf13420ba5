/*
 * Checks the image cache's standalone helpers: how a path's extension picks an image type, what
 * the ImageInfo factories fill in, and how ReadFileToString handles large binary files, size
 * limits and missing files. Before each read test the fixture creates a unique temporary file, and
 * it deletes that file afterwards.
 */
#include "tests/kovrel/browser/image_cache.h"

#include <cstdio>
#include <string>

#include "gtest/gtest.h"

namespace client {
namespace {

struct TypeCase {
  const char* path;
  ImageCache::ImageType type;
};

class ImageTypeTest : public testing::TestWithParam<TypeCase> {};

// Only the text after the last dot counts, and case is ignored, so "archive.png.zip" is not PNG
// and the dot in the directory "a.b" is irrelevant; no dot at all, an empty path and gif give
// TYPE_NONE.
TEST_P(ImageTypeTest, ComesFromTheTextAfterTheLastDot) {
  EXPECT_EQ(GetParam().type, ImageCache::GetImageType(GetParam().path));
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    ImageTypeTest,
    testing::Values(TypeCase{"icon.png", ImageCache::TYPE_PNG},
                    TypeCase{"C:\\a.b\\ICON.PNG", ImageCache::TYPE_PNG},
                    TypeCase{"photo.jpg", ImageCache::TYPE_JPEG},
                    TypeCase{"photo.JPEG", ImageCache::TYPE_JPEG},
                    TypeCase{"anim.gif", ImageCache::TYPE_NONE},
                    TypeCase{"png", ImageCache::TYPE_NONE},
                    TypeCase{"archive.png.zip", ImageCache::TYPE_NONE},
                    TypeCase{"", ImageCache::TYPE_NONE}));

TEST(ImageInfoTest, FactoriesDescribeTheRepresentations) {
  const ImageCache::ImageInfo empty = ImageCache::ImageInfo::Empty();
  EXPECT_EQ("__empty", empty.id);
  EXPECT_TRUE(empty.reps.empty());

  const ImageCache::ImageInfo one =
      ImageCache::ImageInfo::Create1x("icon", "C:\\icon.png", false);
  ASSERT_EQ(1u, one.reps.size());
  EXPECT_EQ("C:\\icon.png", one.reps[0].path);
  EXPECT_EQ(1.0f, one.reps[0].scale_factor);
  EXPECT_FALSE(one.internal);
  EXPECT_FALSE(one.force_reload);

  const ImageCache::ImageInfo named = ImageCache::ImageInfo::Create2x("menu");
  ASSERT_EQ(2u, named.reps.size());
  EXPECT_EQ("menu.1x.png", named.reps[0].path);
  EXPECT_EQ("menu.2x.png", named.reps[1].path);
  EXPECT_EQ(2.0f, named.reps[1].scale_factor);
  EXPECT_TRUE(named.internal);
}

class ReadFileTest : public testing::Test {
 protected:
  // GetTempFileNameW with a zero unique number creates the empty file itself, so the path exists
  // before any Write, and TearDown removes it again.
  void SetUp() override {
    wchar_t dir[MAX_PATH];
    wchar_t file[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    GetTempFileNameW(dir, L"kvr", 0, file);
    path_ = CefString(file).ToString();
  }
  void TearDown() override { std::remove(path_.c_str()); }

  void Write(const std::string& contents) {
    FILE* file = std::fopen(path_.c_str(), "wb");
    ASSERT_TRUE(file);
    std::fwrite(contents.data(), 1, contents.size(), file);
    std::fclose(file);
  }

  std::string path_;
};

TEST_F(ReadFileTest, ReadsBinaryContentsAcrossSeveralChunks) {
  // Multiplying the index by 7 and truncating to char spreads all byte values, zeros included,
  // over 200000 bytes, so a text-mode read or a stop at the first zero byte would show up as a
  // mismatch.
  std::string contents(200000, '\0');
  for (size_t i = 0; i < contents.size(); ++i)
    contents[i] = static_cast<char>(i * 7);
  Write(contents);
  // The prefilled text must be replaced, not appended to.
  std::string read = "left over";
  EXPECT_TRUE(ReadFileToString(path_, &read));
  EXPECT_EQ(contents, read);
}

TEST_F(ReadFileTest, RefusesMoreThanTheLimitButKeepsWhatFits) {
  Write("0123456789");
  std::string read;
  // A limit of 4 fails yet leaves the first 4 bytes, while a limit equal to the size, 10,
  // succeeds, so the limit is inclusive.
  EXPECT_FALSE(ReadFileToString(path_, &read, 4));
  EXPECT_EQ("0123", read);
  EXPECT_TRUE(ReadFileToString(path_, &read, 10));
  EXPECT_EQ("0123456789", read);
}

TEST_F(ReadFileTest, MissingFileFailsAndClearsTheOutput) {
  std::string read = "stale";
  EXPECT_FALSE(ReadFileToString(path_ + ".missing", &read));
  EXPECT_TRUE(read.empty());
}

}  // namespace
}  // namespace client
