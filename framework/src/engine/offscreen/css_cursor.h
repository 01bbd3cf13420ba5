// The framework's cursor type for a CSS cursor value as the page computes
// it.

#ifndef KOVREL_FRAMEWORK_ENGINE_OFFSCREEN_CSS_CURSOR_H_
#define KOVREL_FRAMEWORK_ENGINE_OFFSCREEN_CSS_CURSOR_H_

#include <string>

#include "include/cef_render_handler.h"

namespace engine {

// |css| is a computed `cursor` value ("pointer", "url(a.cur), text", …):
// an image cursor is shown by its keyword fallback, since the image is the
// page's and we have no custom-cursor path. "auto" and anything unknown is
// the arrow; the page hook resolves "auto" over editable text to "text"
// before it gets here.
cef_cursor_type_t CursorTypeFromCss(const std::string& css);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_OFFSCREEN_CSS_CURSOR_H_
