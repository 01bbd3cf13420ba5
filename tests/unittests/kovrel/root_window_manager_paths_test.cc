/*
 * Checks two path helpers. PerBrowserCachePaths names a cache directory after a count of seconds
 * under a root, adding -2, -3 and so on when the same root and second repeat. SplitExtensionPaths
 * cuts a semicolon-separated list into its non-empty pieces.
 */
#include "tests/kovrel/browser/root_window_manager_paths.h"

#include "gtest/gtest.h"

namespace client {
namespace {

TEST(PerBrowserCachePathsTest, NamedByTheSecondUnderTheRoot) {
  PerBrowserCachePaths paths;
  EXPECT_EQ("C:\\cache\\1700000000", paths.Next("C:\\cache", 1700000000));
  EXPECT_EQ("C:\\cache\\1700000001", paths.Next("C:\\cache", 1700000001));
}

TEST(PerBrowserCachePathsTest, TwoBrowsersInOneSecondStillGetTwoDirectories) {
  PerBrowserCachePaths paths;
  const std::string first = paths.Next("C:\\cache", 1700000000);
  const std::string second = paths.Next("C:\\cache", 1700000000);
  const std::string third = paths.Next("C:\\cache", 1700000000);
  EXPECT_EQ("C:\\cache\\1700000000", first);
  EXPECT_EQ("C:\\cache\\1700000000-2", second);
  EXPECT_EQ("C:\\cache\\1700000000-3", third);
}

TEST(PerBrowserCachePathsTest, SameSecondUnderAnotherRootIsNoClash) {
  PerBrowserCachePaths paths;
  paths.Next("C:\\a", 5);
  // The earlier call under C:\a leaves no mark on C:\b, so no suffix is added.
  EXPECT_EQ("C:\\b\\5", paths.Next("C:\\b", 5));
}

struct SplitCase {
  const char* value;
  std::vector<std::string> expected;
};

class SplitExtensionPathsTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitExtensionPathsTest, KeepsNonEmptyPiecesInOrder) {
  EXPECT_EQ(GetParam().expected, SplitExtensionPaths(GetParam().value));
}

// Spaces inside a piece are kept; only empty pieces before, between or after separators are
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Table,
    SplitExtensionPathsTest,
    testing::Values(SplitCase{"", {}},
                    SplitCase{";;;", {}},
                    SplitCase{"C:\\ext", {"C:\\ext"}},
                    SplitCase{"a;b", {"a", "b"}},
                    SplitCase{";a;;b;", {"a", "b"}},
                    SplitCase{"set_page_color;C:\\my ext\\x",
                              {"set_page_color", "C:\\my ext\\x"}}));

}  // namespace
}  // namespace client
