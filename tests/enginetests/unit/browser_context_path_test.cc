/*
 * Checks that NormalizePath folds spellings of one folder into one form: lower case, backslashes,
 * no trailing separators, spaces kept; empty or bare-separator input gives an empty string.
 */
#include "engine/context/browser_context.h"

#include "gtest/gtest.h"

namespace enginetest {
namespace {

TEST(BrowserContextPathTest, PathsNameOneFolderRegardlessOfSpelling) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\Cache\\One", "c:\\cache\\one"},
      {"c:/cache/one/", "c:\\cache\\one"},
      {"C:\\Cache\\One\\\\", "c:\\cache\\one"},
      {"", ""},
      {"\\", ""},
      {"C:\\Cache\\One Two", "c:\\cache\\one two"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.out, engine::BrowserContext::NormalizePath(c.in)) << c.in;
}

}  // namespace
}  // namespace enginetest
