#ifndef KOVREL_BROWSER_OSR_IME_HANDLER_WIN_H_
#define KOVREL_BROWSER_OSR_IME_HANDLER_WIN_H_

#include <windows.h>

#include <vector>

#include "include/base/cef_macros.h"
#include "include/internal/cef_types.h"
#include "include/internal/cef_types_browser.h"

namespace client {

// How a composition is underlined: |attributes| one IMM32 attribute byte
// per character (may be empty), |clauses| the clause offsets (may be
// empty). The target clause (what the input method is converting now) is
// thick, the rest thin; without clauses the text before, in and after the
// target make up to three underlines.
std::vector<CefCompositionUnderline> CompositionUnderlines(
    int length,
    const std::vector<BYTE>& attributes,
    const std::vector<DWORD>& clauses);

// The index into |bounds_count| character boxes (one per character of the
// composition in |range|) the candidate window goes under: the cursor's,
// else the composition's first; -1 when it is not one of the boxes.
int CandidateBoundsIndex(int cursor_index,
                         const CefRange& range,
                         size_t bounds_count);

// The input-method bridge of one off-screen window: reads what IMM32 has
// composed or committed, and keeps the candidate window next to the
// characters being composed. UI thread.
class OsrImeHandlerWin {
 public:
  explicit OsrImeHandlerWin(HWND hwnd);

  HWND hwnd() const { return hwnd_; }

  // The committed string of a WM_IME_COMPOSITION, if it has one.
  bool ReadResultText(LPARAM lparam, CefString& text);
  // The composition string of a WM_IME_COMPOSITION with its underlines
  // and the caret in it, if it has one; marks the handler composing.
  bool ReadComposition(LPARAM lparam,
                       CefString& text,
                       std::vector<CefCompositionUnderline>& underlines,
                       int& composition_start);
  void ClearComposition();
  void SetCursorIndex(int index);
  // Where the page draws the composition: |bounds| one box per character,
  // in device pixels of the window.
  void SetCompositionBounds(const CefRange& range,
                            const std::vector<CefRect>& bounds);
  void PlaceCandidateWindow();

  bool composing() const { return composing_; }
  int cursor_index() const { return cursor_index_; }

 private:
  const HWND hwnd_;
  bool composing_ = false;
  CefRange composition_range_;
  std::vector<CefRect> composition_bounds_;
  int cursor_index_ = -1;

  DISALLOW_COPY_AND_ASSIGN(OsrImeHandlerWin);
};

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_IME_HANDLER_WIN_H_
