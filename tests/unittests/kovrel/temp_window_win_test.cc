/*
 * Checks that TempWindowWin creates a hidden, parentless window of class Client_TempWindow,
 * reachable through its static accessor, and destroys it when the object goes.
 */
#include "tests/kovrel/browser/temp_window_win.h"

#include "gtest/gtest.h"

namespace client {
namespace {

TEST(TempWindowWinTest, IsAHiddenTopLevelWindowOfItsOwnClassWhileItLives) {
  HWND hwnd = nullptr;
  {
    TempWindowWin temp_window;
    hwnd = TempWindowWin::GetWindowHandle();
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_EQ(nullptr, GetParent(hwnd));
    wchar_t class_name[64] = {};
    GetClassNameW(hwnd, class_name, 64);
    EXPECT_STREQ(L"Client_TempWindow", class_name);
  }
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST(TempWindowWinTest, ASecondInstanceLaterInTheProcessWorks) {
  { TempWindowWin first; }
  // A second construction after the first was destroyed must still yield a live window.
  TempWindowWin second;
  EXPECT_TRUE(IsWindow(TempWindowWin::GetWindowHandle()));
}

}  // namespace
}  // namespace client
