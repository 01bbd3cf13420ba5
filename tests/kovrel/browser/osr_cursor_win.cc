/*
 * Maps the framework's cursor types to stock Windows cursors, sending each directional variant to
 * one system shape and anything unlisted to the arrow.
 */
#include "tests/kovrel/browser/osr_cursor_win.h"

namespace client {

namespace {

// Several types share a shape. All four east/west kinds give IDC_SIZEWE, and no-drop, not-allowed
// and drag-none all give IDC_NO.
const wchar_t* SystemCursorName(CefRenderHandler::CursorType type) {
  switch (type) {
    case CT_CROSS:
      return IDC_CROSS;
    case CT_HAND:
      return IDC_HAND;
    case CT_IBEAM:
    case CT_VERTICALTEXT:
      return IDC_IBEAM;
    case CT_WAIT:
      return IDC_WAIT;
    case CT_HELP:
      return IDC_HELP;
    case CT_PROGRESS:
      return IDC_APPSTARTING;
    case CT_EASTRESIZE:
    case CT_WESTRESIZE:
    case CT_EASTWESTRESIZE:
    case CT_COLUMNRESIZE:
      return IDC_SIZEWE;
    case CT_NORTHRESIZE:
    case CT_SOUTHRESIZE:
    case CT_NORTHSOUTHRESIZE:
    case CT_ROWRESIZE:
      return IDC_SIZENS;
    case CT_NORTHEASTRESIZE:
    case CT_SOUTHWESTRESIZE:
    case CT_NORTHEASTSOUTHWESTRESIZE:
      return IDC_SIZENESW;
    case CT_NORTHWESTRESIZE:
    case CT_SOUTHEASTRESIZE:
    case CT_NORTHWESTSOUTHEASTRESIZE:
      return IDC_SIZENWSE;
    case CT_MOVE:
    case CT_MIDDLEPANNING:
    case CT_GRAB:
    case CT_GRABBING:
      return IDC_SIZEALL;
    case CT_NODROP:
    case CT_NOTALLOWED:
    case CT_DND_NONE:
      return IDC_NO;
    default:
      // Any type not listed above, the custom cursor type included, gets the plain arrow.
      return IDC_ARROW;
  }
}

}  // namespace

HCURSOR CursorForType(CefRenderHandler::CursorType type) {
  // The null instance loads a shared system cursor, so the caller does not own the handle and must
  // not destroy it.
  return LoadCursorW(nullptr, SystemCursorName(type));
}

}  // namespace client
