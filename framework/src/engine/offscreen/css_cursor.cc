/*
 * Maps a CSS cursor property value to a CEF cursor type. The table pairs keywords with CT_
 * constants, and CursorTypeFromCss takes the list's last item, trims it and looks it up, falling
 * back to the pointer.
 */
#include "engine/offscreen/css_cursor.h"

#include <cctype>
#include <cstring>

namespace engine {

namespace {

struct CssCursor {
  const char* name;
  cef_cursor_type_t type;
};

// Searched in order, first match wins. Several keywords share a type, for example "default" and
// "auto", or "move" and "all-scroll".
const CssCursor kCursors[] = {
    {"default", CT_POINTER},
    {"auto", CT_POINTER},
    {"pointer", CT_HAND},
    {"text", CT_IBEAM},
    {"vertical-text", CT_VERTICALTEXT},
    {"crosshair", CT_CROSS},
    {"wait", CT_WAIT},
    {"progress", CT_PROGRESS},
    {"help", CT_HELP},
    {"move", CT_MOVE},
    {"all-scroll", CT_MOVE},
    {"not-allowed", CT_NOTALLOWED},
    {"no-drop", CT_NODROP},
    {"none", CT_NONE},
    {"cell", CT_CELL},
    {"context-menu", CT_CONTEXTMENU},
    {"alias", CT_ALIAS},
    {"copy", CT_COPY},
    {"grab", CT_GRAB},
    {"grabbing", CT_GRABBING},
    {"zoom-in", CT_ZOOMIN},
    {"zoom-out", CT_ZOOMOUT},
    {"e-resize", CT_EASTRESIZE},
    {"w-resize", CT_WESTRESIZE},
    {"n-resize", CT_NORTHRESIZE},
    {"s-resize", CT_SOUTHRESIZE},
    {"ne-resize", CT_NORTHEASTRESIZE},
    {"nw-resize", CT_NORTHWESTRESIZE},
    {"se-resize", CT_SOUTHEASTRESIZE},
    {"sw-resize", CT_SOUTHWESTRESIZE},
    {"ew-resize", CT_EASTWESTRESIZE},
    {"ns-resize", CT_NORTHSOUTHRESIZE},
    {"nesw-resize", CT_NORTHEASTSOUTHWESTRESIZE},
    {"nwse-resize", CT_NORTHWESTSOUTHEASTRESIZE},
    {"col-resize", CT_COLUMNRESIZE},
    {"row-resize", CT_ROWRESIZE},
};

// Removes whitespace at both ends. Text made only of whitespace becomes empty, which matches no
// keyword.
std::string Trimmed(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && isspace(static_cast<unsigned char>(text[begin])))
    ++begin;
  while (end > begin && isspace(static_cast<unsigned char>(text[end - 1])))
    --end;
  return text.substr(begin, end - begin);
}

}  // namespace

cef_cursor_type_t CursorTypeFromCss(const std::string& css) {
  // The keyword is the last item of the list; image items come before it
  // and may hold commas in their quoted URLs, the keyword never does.
  const size_t comma = css.rfind(',');
  // For example 'url("a.png") 4 4, pointer' gives "pointer" and so CT_HAND.
  const std::string keyword =
      Trimmed(comma == std::string::npos ? css : css.substr(comma + 1));
  for (const CssCursor& cursor : kCursors) {
    // The match is case-sensitive: "Pointer" matches nothing and falls back to CT_POINTER.
    if (keyword == cursor.name)
      return cursor.type;
  }
  return CT_POINTER;
}

}  // namespace engine
