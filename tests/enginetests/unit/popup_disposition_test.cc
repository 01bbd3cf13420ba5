/*
 * Table-driven check that PopupDisposition picks the kind of new window from the window.open
 * feature list, the mouse button and the modifier bits, followed by a check of ParsePopupFeatures
 * on good and bad entries.
 */
#include "engine/browser/popups_manager.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace enginetest {
namespace {

TEST(PopupDispositionTest, FeaturesAndClicksChooseTheKindOfWindow) {
  struct Case {
    std::vector<std::string> features;
    std::string button;
    int modifiers;
    cef_window_open_disposition_t expected;
  } cases[] = {
      {{"width=300", "height=200"}, "", 0, WOD_NEW_POPUP},
      {{"popup"}, "", 0, WOD_NEW_POPUP},
      {{}, "", 0, WOD_NEW_FOREGROUND_TAB},
      {{}, "middle", 0, WOD_NEW_BACKGROUND_TAB},
      {{}, "left", 2, WOD_NEW_BACKGROUND_TAB},
      {{}, "left", 2 | 8, WOD_NEW_FOREGROUND_TAB},
      {{}, "left", 8, WOD_NEW_WINDOW},
      {{}, "left", 0, WOD_NEW_FOREGROUND_TAB},
      {{"noopener"}, "middle", 0, WOD_NEW_BACKGROUND_TAB},
  };
  // The table shows that size or "popup" features give a popup, bit 2 alone a background tab, bit
  // 8 alone a new window, and both bits a foreground tab.
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected,
              engine::PopupDisposition(c.features, c.button, c.modifiers))
        << c.button << " " << c.modifiers;
  }
  // "left=10" sets x; "top=x" is not a number so y stays unset; "width=-5" leaves width 0;
  // "HEIGHT" matches regardless of case; "bogus" is ignored.
  CefPopupFeatures parsed = engine::ParsePopupFeatures(
      {"left=10", "top=x", "width=-5", "HEIGHT=200", "bogus"});
  EXPECT_TRUE(parsed.xSet);
  EXPECT_EQ(10, parsed.x);
  EXPECT_FALSE(parsed.ySet);
  EXPECT_EQ(0, parsed.width);
  EXPECT_EQ(200, parsed.height);
}

}  // namespace
}  // namespace enginetest
