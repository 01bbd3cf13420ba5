/*
 * Tests the Windows input-method handler: the pure functions that derive composition underlines
 * from IMM32 clause attributes and pick which character box the candidate window follows, then
 * OsrImeHandlerWin itself on real windows. ImeWindow routes WM_IME_COMPOSITION to the handler and
 * records what ReadResultText and ReadComposition return; the tests drive a composition through
 * IMM32 calls and pump messages so the input method's messages arrive. The last test checks that
 * bounds given to SetCompositionBounds reach the candidate window only once the window has focus
 * and the cursor index falls within them.
 */
#include "tests/kovrel/browser/osr_ime_handler_win.h"

#include <imm.h>

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace client {
namespace {

// Formats underlines as space-separated "(from,to thick|thin)" groups so a whole result compares
// as one string; an empty list gives an empty string.
std::string Describe(const std::vector<CefCompositionUnderline>& underlines) {
  std::string text;
  for (const CefCompositionUnderline& u : underlines) {
    if (!text.empty())
      text += " ";
    text += "(" + std::to_string(u.range.from) + "," +
            std::to_string(u.range.to) + (u.thick ? " thick" : " thin") + ")";
  }
  return text;
}

// attributes holds one entry per character and clauses holds clause start offsets ending with the
// length; either may be empty.
struct UnderlineCase {
  const char* name;
  int length;
  std::vector<BYTE> attributes;
  std::vector<DWORD> clauses;
  const char* expected;
};

TEST(OsrImeUnderlinesTest, FollowTheTargetClause) {
  const BYTE I = ATTR_INPUT;
  const BYTE T = ATTR_TARGET_CONVERTED;
  const BYTE N = ATTR_TARGET_NOTCONVERTED;
  const BYTE C = ATTR_CONVERTED;
  // Without clauses the runs split where the attribute changes between target and non-target; with
  // clauses each clause becomes one run, thick if it holds target characters. An empty attributes
  // list yields one thin run over the whole length, and a clause list of just {0} acts as no
  // clauses.
  const UnderlineCase cases[] = {
      {"target in the middle, no clauses",
       7,
       {I, I, T, T, T, I, I},
       {},
       "(0,2 thin) (2,5 thick) (5,7 thin)"},
      {"clauses decide, target inside the second",
       6,
       {C, C, C, T, T, T},
       {0, 3, 6},
       "(0,3 thin) (3,6 thick)"},
      {"not-converted target counts as target",
       4,
       {N, N, I, I},
       {},
       "(0,2 thick) (2,4 thin)"},
      {"target to the end", 3, {I, T, T}, {}, "(0,1 thin) (1,3 thick)"},
      {"no attributes: all thin before an empty target",
       3,
       {},
       {},
       "(0,3 thin)"},
      {"a single clause offset adds nothing", 3, {T, T, T}, {0}, "(0,3 thick)"},
  };
  for (const UnderlineCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CefCompositionUnderline> underlines =
        CompositionUnderlines(c.length, c.attributes, c.clauses);
    EXPECT_EQ(c.expected, Describe(underlines));
    // Every underline is black with no background, whatever its thickness.
    for (const CefCompositionUnderline& u : underlines) {
      EXPECT_EQ(0xFF000000u, u.color);
      EXPECT_EQ(0u, u.background_color);
    }
  }
}

// The result is the cursor itself when 0 <= cursor < bounds, 0 for a cursor of -1, and -1 for
// other negatives, for a cursor at or past the box count, or with no boxes; range.from never
// shifts it.
TEST(OsrImeUnderlinesTest, CandidateGoesUnderTheCursorsCharacter) {
  struct Case {
    int cursor;
    CefRange range;
    size_t bounds;
    int expected;
  } cases[] = {
      {-1, CefRange(0, 3), 3, 0},  // no cursor: the first character
      {2, CefRange(0, 3), 3, 2},
      {3, CefRange(0, 3), 3, -1},   // beyond the boxes: stays where it is
      {1, CefRange(10, 13), 3, 1},  // the range counts in the page's text
      {-1, CefRange(10, 13), 3, 0},
      {0, CefRange(0, 0), 0, -1},  // no boxes yet
      {-2, CefRange(0, 3), 3, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cursor) + " in " +
                 std::to_string(c.range.from));
    EXPECT_EQ(c.expected, CandidateBoundsIndex(c.cursor, c.range, c.bounds));
  }
}

// An lparam of 0 carries none of the GCS_ flags, so neither read finds anything and composing
// stays false.
TEST(OsrImeHandlerTest, ClearingEndsComposingAndForgetsTheCursor) {
  HWND hwnd = CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                            nullptr, nullptr, nullptr);
  ASSERT_TRUE(hwnd);
  OsrImeHandlerWin handler(hwnd);
  handler.SetCursorIndex(4);
  EXPECT_EQ(4, handler.cursor_index());
  handler.ClearComposition();
  EXPECT_FALSE(handler.composing());
  EXPECT_EQ(-1, handler.cursor_index());
  // Without the flags nothing is read.
  CefString text;
  EXPECT_FALSE(handler.ReadResultText(0, text));
  std::vector<CefCompositionUnderline> underlines;
  int start = -5;
  EXPECT_FALSE(handler.ReadComposition(0, text, underlines, start));
  EXPECT_FALSE(handler.composing());
  DestroyWindow(hwnd);
}

// A window whose input-method messages go to an OsrImeHandlerWin, as the
// off-screen window's do, with what the handler read from each.
class ImeWindow {
 public:
  // The this pointer is stored only after CreateWindowW returns, so messages sent during creation
  // find no self and go to DefWindowProcW.
  ImeWindow() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = L"OsrImeHandlerTestWindow";
    RegisterClassW(&wc);
    hwnd_ =
        CreateWindowW(wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                      0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    handler_ = std::make_unique<OsrImeHandlerWin>(hwnd_);
  }
  ~ImeWindow() { DestroyWindow(hwnd_); }

  HWND hwnd() const { return hwnd_; }
  OsrImeHandlerWin& handler() { return *handler_; }
  // Drains the queue twenty times with 10 ms sleeps, about 200 ms in all, so messages the input
  // method posts a little later still get dispatched.
  void Pump() {
    MSG msg;
    for (int i = 0; i < 20; ++i) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      Sleep(10);
    }
  }

  std::wstring composition;
  std::string underlines;
  int start = -1;
  std::wstring result;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    ImeWindow* self =
        reinterpret_cast<ImeWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Both reads run on each message because one WM_IME_COMPOSITION can carry a committed result
    // and a new composition together; the message is handled here and not passed on to
    // DefWindowProcW.
    if (self && message == WM_IME_COMPOSITION) {
      CefString text;
      if (self->handler_->ReadResultText(l, text))
        self->result = text.ToWString();
      std::vector<CefCompositionUnderline> underlines;
      int start = -1;
      if (self->handler_->ReadComposition(l, text, underlines, start)) {
        self->composition = text.ToWString();
        self->underlines = Describe(underlines);
        self->start = start;
      }
      return 0;
    }
    return DefWindowProcW(hwnd, message, w, l);
  }

  HWND hwnd_;
  std::unique_ptr<OsrImeHandlerWin> handler_;
};

// Wine's input method takes a composition set through IMM32 and sends the
// messages a real one would; the handler reads them back.
TEST(OsrImeHandlerTest, ReadsWhatTheInputMethodComposedAndCommitted) {
  ImeWindow window;
  ASSERT_TRUE(window.hwnd());
  SetFocus(window.hwnd());
  HIMC context = ImmGetContext(window.hwnd());
  ASSERT_TRUE(context);
  const wchar_t kText[] = L"\u304b\u306a";
  ASSERT_TRUE(
      ImmSetCompositionStringW(context, SCS_SETSTR, const_cast<wchar_t*>(kText),
                               sizeof(kText) - sizeof(wchar_t), nullptr, 0));
  window.Pump();
  EXPECT_EQ(kText, window.composition);
  EXPECT_TRUE(window.handler().composing());
  // Wine's input method does not flag a caret (GCS_CURSORPOS), so it
  // stands at the composition's start.
  EXPECT_EQ(0, window.start);
  EXPECT_FALSE(window.underlines.empty());

  // CPS_COMPLETE commits the composition, which the handler then reads as result text.
  ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
  window.Pump();
  EXPECT_EQ(kText, window.result);
  ImmReleaseContext(window.hwnd(), context);
}

TEST(OsrImeHandlerTest, CandidateWindowFollowsTheBoundsOnlyWithFocus) {
  ImeWindow window;
  ASSERT_TRUE(window.hwnd());
  HIMC context = ImmGetContext(window.hwnd());
  ASSERT_TRUE(context);
  // Reads candidate form 0 and renders its area as left,top,right,bottom for string comparison.
  auto candidate = [&] {
    CANDIDATEFORM form = {};
    form.dwIndex = 0;
    ImmGetCandidateWindow(context, 0, &form);
    return std::to_string(form.rcArea.left) + "," +
           std::to_string(form.rcArea.top) + "," +
           std::to_string(form.rcArea.right) + "," +
           std::to_string(form.rcArea.bottom);
  };
  const std::vector<CefRect> bounds = {CefRect(10, 20, 8, 16),
                                       CefRect(18, 20, 8, 16)};
  // Without focus the bounds are stored but the candidate window keeps its earlier area.
  SetFocus(nullptr);
  const std::string before = candidate();
  window.handler().SetCompositionBounds(CefRange(5, 7), bounds);
  EXPECT_EQ(before, candidate());

  SetFocus(window.hwnd());
  // Cursor 1 picks the second box (18, 20, 8, 16), whose right and bottom are 18 + 8 = 26 and 20 +
  // 16 = 36.
  window.handler().SetCursorIndex(1);
  EXPECT_EQ("18,20,26,36", candidate());
  // A cursor beyond the boxes leaves it where it is.
  window.handler().SetCursorIndex(7);
  EXPECT_EQ("18,20,26,36", candidate());
  ImmReleaseContext(window.hwnd(), context);
}

}  // namespace
}  // namespace client
