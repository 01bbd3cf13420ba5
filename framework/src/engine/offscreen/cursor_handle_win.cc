/*
 * Maps a framework cursor type to a system cursor loaded by its stock IDC_ identifier. Related
 * types share one system shape, and any type the switch does not name falls back to the arrow.
 */
#include "engine/offscreen/cursor_handle_win.h"

namespace engine {

HCURSOR CursorHandleFor(cef_cursor_type_t type) {
  // The arrow is the result for every type the switch leaves out, such as CT_POINTER.
  LPCWSTR id = IDC_ARROW;
  switch (type) {
    case CT_NONE:
      // A null handle means no cursor at all, so no cursor is loaded.
      return nullptr;
    case CT_HAND:
    case CT_GRAB:
    case CT_GRABBING:
      id = IDC_HAND;
      break;
    case CT_IBEAM:
    case CT_VERTICALTEXT:
      id = IDC_IBEAM;
      break;
    case CT_CROSS:
    case CT_CELL:
      id = IDC_CROSS;
      break;
    case CT_WAIT:
      id = IDC_WAIT;
      break;
    case CT_PROGRESS:
      id = IDC_APPSTARTING;
      break;
    case CT_HELP:
      id = IDC_HELP;
      break;
    case CT_MOVE:
    case CT_MIDDLEPANNING:
      id = IDC_SIZEALL;
      break;
    case CT_NOTALLOWED:
    case CT_NODROP:
      id = IDC_NO;
      break;
    case CT_EASTRESIZE:
    case CT_WESTRESIZE:
    case CT_EASTWESTRESIZE:
    case CT_COLUMNRESIZE:
      id = IDC_SIZEWE;
      break;
    case CT_NORTHRESIZE:
    case CT_SOUTHRESIZE:
    case CT_NORTHSOUTHRESIZE:
    case CT_ROWRESIZE:
      id = IDC_SIZENS;
      break;
    case CT_NORTHEASTRESIZE:
    case CT_SOUTHWESTRESIZE:
    case CT_NORTHEASTSOUTHWESTRESIZE:
      id = IDC_SIZENESW;
      break;
    case CT_NORTHWESTRESIZE:
    case CT_SOUTHEASTRESIZE:
    case CT_NORTHWESTSOUTHEASTRESIZE:
      id = IDC_SIZENWSE;
      break;
    default:
      break;
  }
  // With a null instance LoadCursorW returns a predefined shared cursor, which the caller must not
  // destroy.
  return LoadCursorW(nullptr, id);
}

}  // namespace engine
