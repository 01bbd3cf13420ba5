/*
 * Checks that SafeDownloadName reduces a suggested name to a bare file name: path parts dropped,
 * characters Windows forbids become underscores, trailing dots and spaces removed, empty or ".."
 * becomes "download".
 */
#include "engine/network/downloads_manager.h"

#include "gtest/gtest.h"

namespace enginetest {
namespace {

TEST(DownloadNameTest, SuggestedNamesCannotLeaveTheFolder) {
  struct Case {
    const char* suggested;
    const wchar_t* expected;
  } cases[] = {
      {"sizes.csv", L"sizes.csv"},   {"..\\..\\Windows\\evil.exe", L"evil.exe"},
      {"../../.bashrc", L".bashrc"}, {"a:b*c?.txt", L"a_b_c_.txt"},
      {"..", L"download"},           {"", L"download"},
      {"report. ", L"report"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, engine::SafeDownloadName(c.suggested)) << c.suggested;
}

}  // namespace
}  // namespace enginetest
