// The decisions of a Views window that need no window: colours derived from
// the background, what buttons and commands do, and the menu bar's
// mnemonics and arrow-key moves.

#include "gtest/gtest.h"
#include "tests/kovrel/browser/views_colors.h"
#include "tests/kovrel/browser/views_ids.h"
#include "tests/kovrel/browser/views_menu_bar_rules.h"

namespace client {
namespace {

struct ColorCase {
  cef_color_t background;
  cef_color_t hover;
  cef_color_t text;
};

class ViewsColorsTest : public testing::TestWithParam<ColorCase> {};

// Going by the rows, each hover channel moves 75 (0x4B) towards the middle: 0x20 gives 0x6B and
// 0xF0 gives 0xA5. Each text channel is 255 minus the background's, so 0x20 gives 0xDF. The
// background is returned as given, alpha included.
TEST_P(ViewsColorsTest, HoverMovesTowardsTheMiddleAndTextInverts) {
  const ViewsColors colors = DeriveViewsColors(GetParam().background);
  EXPECT_EQ(GetParam().background, colors.background);
  // std::hex makes a failure print the colour in hex, matching the table.
  EXPECT_EQ(GetParam().hover, colors.hover) << std::hex << colors.hover;
  EXPECT_EQ(GetParam().text, colors.text) << std::hex << colors.text;
}

// The third row traces the boundary: red 126 rises by 75 to 0xC9 (201), green 127 falls to 0x34
// (52) and blue 0 rises to 0x4B, giving text channels 0x81, 0x80 and 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Table,
    ViewsColorsTest,
    testing::Values(
        // Dark channels brighten, light ones darken.
        ColorCase{0xFF202020, 0xFF6B6B6B, 0xFFDFDFDF},
        ColorCase{0xFFF0F0F0, 0xFFA5A5A5, 0xFF0F0F0F},
        // 126 is still below the middle, 127 no longer.
        ColorCase{0xFF7E7F00, 0xFFC9344B, 0xFF8180FF},
        // The named colours of the command line.
        ColorCase{0xFF0000FF, 0xFF4B4BB4, 0xFFFFFF00},
        ColorCase{0xFFFFFFFF, 0xFFB4B4B4, 0xFF000000},
        ColorCase{0xFF000000, 0xFF4B4B4B, 0xFFFFFFFF},
        // Derived colours are opaque whatever the background's alpha.
        ColorCase{0x80FF0000, 0xFFB44B4B, 0xFF00FFFF},
        ColorCase{0x00102030, 0xFF5B6B7B, 0xFFEFDFCF}));

struct CommandCase {
  int command_id;
  ViewsCommandAction action;
};

class ViewsCommandTest : public testing::TestWithParam<CommandCase> {};

// The rows fix the limits: exit is exactly 32500, test commands run from 32700 to 32717 inclusive,
// and the ids on either side of both give kNone.
TEST_P(ViewsCommandTest, ExitAndTheTestRangeAreCommands) {
  EXPECT_EQ(GetParam().action, ClassifyViewsCommand(GetParam().command_id));
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    ViewsCommandTest,
    testing::Values(CommandCase{32500, ViewsCommandAction::kExit},
                    CommandCase{32499, ViewsCommandAction::kNone},
                    CommandCase{32501, ViewsCommandAction::kNone},
                    CommandCase{32699, ViewsCommandAction::kNone},
                    CommandCase{32700, ViewsCommandAction::kTestCommand},
                    CommandCase{32702, ViewsCommandAction::kTestCommand},
                    CommandCase{32715, ViewsCommandAction::kTestCommand},
                    CommandCase{32717, ViewsCommandAction::kTestCommand},
                    CommandCase{32718, ViewsCommandAction::kNone},
                    // The native menu's own exit id is no Views command.
                    CommandCase{105, ViewsCommandAction::kNone},
                    CommandCase{0, ViewsCommandAction::kNone}));

// Only ids 3 to 6 have an action; 20 and 30, which the next test counts as extension buttons, are
// not navigation buttons.
TEST(ViewsButtonTest, EachNavigationButtonHasItsAction) {
  EXPECT_EQ(ViewsButtonAction::kGoBack, ClassifyViewsButton(3));
  EXPECT_EQ(ViewsButtonAction::kGoForward, ClassifyViewsButton(4));
  EXPECT_EQ(ViewsButtonAction::kStopLoad, ClassifyViewsButton(5));
  EXPECT_EQ(ViewsButtonAction::kReload, ClassifyViewsButton(6));
  for (int id : {0, 1, 2, 7, 8, 9, 20, 30})
    EXPECT_EQ(ViewsButtonAction::kNone, ClassifyViewsButton(id)) << id;
}

// Both ends, 20 and 30, are inclusive.
TEST(ViewsButtonTest, ExtensionButtonsAreIdsTwentyToThirty) {
  EXPECT_FALSE(IsExtensionButtonId(19));
  EXPECT_TRUE(IsExtensionButtonId(20));
  EXPECT_TRUE(IsExtensionButtonId(30));
  EXPECT_FALSE(IsExtensionButtonId(31));
  EXPECT_FALSE(IsExtensionButtonId(8));
}

struct MnemonicCase {
  const wchar_t* label;
  wchar_t mnemonic;
};

class MenuMnemonicTest : public testing::TestWithParam<MnemonicCase> {};

// The search works like this: "&&x" steps past the first ampersand and finds "&x", giving 'x';
// "A&&&B" reaches the third ampersand and gives 'b'. "&&" and "Trailing&" end on an ampersand with
// nothing after it, and like text without any ampersand they give 0.
TEST_P(MenuMnemonicTest, IsTheLowerCasedCharacterAfterASingleAmpersand) {
  EXPECT_EQ(GetParam().mnemonic, MenuMnemonic(GetParam().label))
      << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    MenuMnemonicTest,
    testing::Values(MnemonicCase{L"&File", L'f'},
                    MnemonicCase{L"&Tests", L't'},
                    MnemonicCase{L"E&xit", L'x'},
                    MnemonicCase{L"Save &As", L'a'},
                    MnemonicCase{L"&1 Recent", L'1'},
                    // Only the first mnemonic counts.
                    MnemonicCase{L"&Edit &View", L'e'},
                    // A pair moves the search on by one place.
                    MnemonicCase{L"&&x", L'x'},
                    MnemonicCase{L"A&&&B", L'b'},
                    // Letters of other scripts lower-case too.
                    MnemonicCase{L"&\u00c9dition", L'\u00e9'},
                    MnemonicCase{L"\u0424&\u0410\u0419\u041b", L'\u0430'},
                    MnemonicCase{L"File", 0},
                    MnemonicCase{L"Trailing&", 0},
                    MnemonicCase{L"&&", 0},
                    MnemonicCase{L"", 0}));

struct AdjacentCase {
  int active_id;
  int offset;
  int expected_id;
};

class AdjacentMenuTest : public testing::TestWithParam<AdjacentCase> {};

// Three menus with ids 9, 10 and 11, as in a Views window.
TEST_P(AdjacentMenuTest, WrapsAroundTheBar) {
  // The arguments after the offset are the first id, 9, and the menu count, 3. Moving wraps at
  // both ends: 11 + 1 gives 9 and 9 - 1 gives 11. An active id of -1 with offset 1 gives the first
  // menu, 9.
  EXPECT_EQ(GetParam().expected_id,
            AdjacentMenuId(GetParam().active_id, GetParam().offset, 9, 3));
}

INSTANTIATE_TEST_SUITE_P(Table,
                         AdjacentMenuTest,
                         testing::Values(AdjacentCase{10, 1, 11},
                                         AdjacentCase{11, 1, 9},
                                         AdjacentCase{9, -1, 11},
                                         AdjacentCase{10, -1, 9},
                                         AdjacentCase{9, 1, 10},
                                         // No menu shown pressed.
                                         AdjacentCase{-1, 1, 9}));

TEST(AdjacentMenuTest, ABarWithoutMenusHasNoNeighbour) {
  // With a count of 0 the result is -1, whatever the active id.
  EXPECT_EQ(-1, AdjacentMenuId(9, 1, 9, 0));
}

TEST(MenuBarArrowTest, CloseSubmenuLeadsOnInReadingOrder) {
  // The result is +1 unless exactly one flag is set: an open submenu that was not handled reverses
  // the direction, and right-to-left reverses it again.
  EXPECT_EQ(1, MenuBarArrowOffset(/*unhandled_open_submenu=*/false,
                                  /*right_to_left=*/false));
  EXPECT_EQ(-1, MenuBarArrowOffset(false, true));
  EXPECT_EQ(-1, MenuBarArrowOffset(true, false));
  EXPECT_EQ(1, MenuBarArrowOffset(true, true));
}

}  // namespace
}  // namespace client
