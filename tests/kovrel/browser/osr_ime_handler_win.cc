/*
 * Turns one window's IMM32 composition state into what the page needs. ReadString and ReadBytes
 * pull strings and attribute or clause tables through a short-lived InputContext.
 * CompositionUnderlines turns attributes and clause offsets into thin and thick underlines, and
 * ReadComposition joins these with the caret position. SetCursorIndex and SetCompositionBounds
 * store where the page draws the composition, and each then calls PlaceCandidateWindow, which
 * keeps the IMM candidate window off the chosen character box while this window has focus.
 * ClearComposition resets the composing flag and the cursor.
 */
#include "tests/kovrel/browser/osr_ime_handler_win.h"

#include <imm.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace client {

namespace {

// Opaque black over a transparent background, as a native edit control
// underlines.
const cef_color_t kUnderlineColor = 0xFF000000;

CefCompositionUnderline Underline(int from, int to, bool thick) {
  CefCompositionUnderline underline;
  underline.range = CefRange(from, to);
  underline.color = kUnderlineColor;
  underline.background_color = 0;
  underline.thick = thick ? 1 : 0;
  return underline;
}

// Both converted and not-yet-converted target characters belong to the clause being worked on.
bool IsTarget(BYTE attribute) {
  return attribute == ATTR_TARGET_CONVERTED ||
         attribute == ATTR_TARGET_NOTCONVERTED;
}

// The input context of |hwnd| for one piece of work.
class InputContext {
 public:
  // The context is taken here and released in the destructor, only when one was obtained, so it is
  // never held past one piece of work.
  explicit InputContext(HWND hwnd) : hwnd_(hwnd), imc_(ImmGetContext(hwnd)) {}
  ~InputContext() {
    if (imc_)
      ImmReleaseContext(hwnd_, imc_);
  }
  HIMC get() const { return imc_; }

 private:
  const HWND hwnd_;
  const HIMC imc_;
};

// The bytes IMM32 holds for |kind|; empty when it holds none.
std::vector<BYTE> ReadBytes(HIMC imc, DWORD kind) {
  // A null buffer of length zero asks for the size in bytes; zero or a negative error code yields
  // no bytes.
  const LONG size = ImmGetCompositionStringW(imc, kind, nullptr, 0);
  if (size <= 0)
    return {};
  std::vector<BYTE> bytes(size);
  const LONG read = ImmGetCompositionStringW(imc, kind, bytes.data(), size);
  if (read <= 0)
    return {};
  // Shrinks to what the second call actually wrote.
  bytes.resize(std::min<LONG>(read, size));
  return bytes;
}

bool ReadString(HWND hwnd, LPARAM lparam, DWORD kind, CefString& text) {
  // The message's flags say which parts changed; a part not flagged is not read.
  if (!(lparam & kind))
    return false;
  InputContext context(hwnd);
  if (!context.get())
    return false;
  const LONG size = ImmGetCompositionStringW(context.get(), kind, nullptr, 0);
  if (size <= 0)
    return false;
  // Zeroed with room for a terminator the input method may not write.
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
  ImmGetCompositionStringW(context.get(), kind, buffer.data(), size);
  // The size is in bytes: 6 bytes gives 3 characters plus 2 zeros, so the string always stops at a
  // zero inside the buffer.
  text = std::wstring(buffer.data());
  return true;
}

}  // namespace

std::vector<CefCompositionUnderline> CompositionUnderlines(
    int length,
    const std::vector<BYTE>& attributes,
    const std::vector<DWORD>& clauses) {
  // Without target attributes the target is the empty range at the end. For attributes {input,
  // target, target, input} the loop gives target_start 1 and target_end 3; a target run reaching
  // the last attribute ends at the attribute count.
  int target_start = length;
  int target_end = length;
  const int count = static_cast<int>(attributes.size());
  for (int i = 0; i < count; ++i) {
    if (IsTarget(attributes[i])) {
      target_start = i;
      target_end = count;
      for (int j = i + 1; j < count; ++j) {
        if (!IsTarget(attributes[j])) {
          target_end = j;
          break;
        }
      }
      break;
    }
  }

  std::vector<CefCompositionUnderline> underlines;
  // N clause offsets bound N-1 clauses, each thick only when it lies wholly inside the target:
  // offsets {0,2,5} with target [2,5) give [0,2) thin and [2,5) thick.
  for (size_t i = 0; i + 1 < clauses.size(); ++i) {
    const int start = static_cast<int>(clauses[i]);
    const int end = static_cast<int>(clauses[i + 1]);
    underlines.push_back(
        Underline(start, end, start >= target_start && end <= target_end));
  }
  // Without clauses, length 5 with target [1,3) gives [0,1) thin, [1,3) thick, [3,5) thin; with no
  // attributes, a single thin [0,length), or nothing when length is 0.
  if (underlines.empty()) {
    if (target_start > 0)
      underlines.push_back(Underline(0, target_start, false));
    if (target_end > target_start)
      underlines.push_back(Underline(target_start, target_end, true));
    if (target_end < length)
      underlines.push_back(Underline(target_end, length, false));
  }
  return underlines;
}

int CandidateBoundsIndex(int cursor_index,
                         const CefRange& /*range*/,
                         size_t bounds_count) {
  // The cursor counts from the composition's first character, as the
  // boxes do; the range's start counts in the page's text and only says
  // where the composition begins there.
  const int location = cursor_index != -1 ? cursor_index : 0;
  if (location < 0 || static_cast<size_t>(location) >= bounds_count)
    return -1;
  return location;
}

OsrImeHandlerWin::OsrImeHandlerWin(HWND hwnd) : hwnd_(hwnd) {}

bool OsrImeHandlerWin::ReadResultText(LPARAM lparam, CefString& text) {
  return ReadString(hwnd_, lparam, GCS_RESULTSTR, text);
}

bool OsrImeHandlerWin::ReadComposition(
    LPARAM lparam,
    CefString& text,
    std::vector<CefCompositionUnderline>& underlines,
    int& composition_start) {
  // On false, text, underlines and composition_start are left as they were.
  if (!ReadString(hwnd_, lparam, GCS_COMPSTR, text))
    return false;

  underlines.clear();
  // Counted in UTF-16 units, the same units as the attribute bytes and clause offsets.
  const int length = static_cast<int>(text.ToWString().size());
  std::vector<BYTE> attributes;
  std::vector<DWORD> clauses;
  composition_start = 0;
  InputContext context(hwnd_);
  if (context.get()) {
    if (lparam & GCS_COMPATTR)
      attributes = ReadBytes(context.get(), GCS_COMPATTR);
    // GCS_CURSORPOS returns the caret as the call's result rather than in a buffer; with
    // CS_NOMOVECARET the start stays 0.
    if ((lparam & GCS_CURSORPOS) && !(lparam & CS_NOMOVECARET)) {
      composition_start = static_cast<int>(
          ImmGetCompositionStringW(context.get(), GCS_CURSORPOS, nullptr, 0));
      // A caret outside the composition is none the page can show.
      if (composition_start < 0 || composition_start > length)
        composition_start = 0;
    }
    if (lparam & GCS_COMPCLAUSE) {
      std::vector<BYTE> table = ReadBytes(context.get(), GCS_COMPCLAUSE);
      // Needs at least one whole DWORD; trailing bytes that do not fill one are dropped by the
      // division.
      if (table.size() > 3) {
        clauses.resize(table.size() / sizeof(DWORD));
        memcpy(clauses.data(), table.data(), clauses.size() * sizeof(DWORD));
      }
    }
  }
  // Runs even without an input context, so the text alone still gets underlines.
  underlines = CompositionUnderlines(length, attributes, clauses);
  composing_ = true;
  return true;
}

void OsrImeHandlerWin::ClearComposition() {
  composing_ = false;
  cursor_index_ = -1;
}

void OsrImeHandlerWin::SetCursorIndex(int index) {
  cursor_index_ = index;
  PlaceCandidateWindow();
}

void OsrImeHandlerWin::SetCompositionBounds(
    const CefRange& range,
    const std::vector<CefRect>& bounds) {
  // Kept but not used in choosing the box.
  composition_range_ = range;
  composition_bounds_ = bounds;
  PlaceCandidateWindow();
}

void OsrImeHandlerWin::PlaceCandidateWindow() {
  // Another window's input method is none of ours to move.
  if (GetFocus() != hwnd_)
    return;
  const int index = CandidateBoundsIndex(cursor_index_, composition_range_,
                                         composition_bounds_.size());
  if (index < 0)
    return;
  // CandidateBoundsIndex returned an index below the box count, so this access stays in range.
  const CefRect& rect = composition_bounds_[index];
  InputContext context(hwnd_);
  if (!context.get())
    return;
  CANDIDATEFORM form = {};
  form.dwIndex = 0;
  // CFS_EXCLUDE asks IMM to place the candidate window near ptCurrentPos without covering rcArea,
  // the character's box.
  form.dwStyle = CFS_EXCLUDE;
  form.ptCurrentPos.x = rect.x;
  form.ptCurrentPos.y = rect.y;
  form.rcArea.left = rect.x;
  form.rcArea.top = rect.y;
  form.rcArea.right = rect.x + rect.width;
  form.rcArea.bottom = rect.y + rect.height;
  ImmSetCandidateWindow(context.get(), &form);
}

}  // namespace client
