#ifndef KOVREL_BROWSER_VIEWS_COLORS_H_
#define KOVREL_BROWSER_VIEWS_COLORS_H_

#include "include/internal/cef_types.h"

namespace client {

// The three colours a Views window is styled with, all from the one
// background colour the user chose, so that any choice stays readable:
// hover and text always contrast with the background.
struct ViewsColors {
  cef_color_t background = 0;
  // Each channel moved 75 towards the middle; opaque.
  cef_color_t hover = 0;
  // Each channel inverted; opaque.
  cef_color_t text = 0;
};

ViewsColors DeriveViewsColors(cef_color_t background);

// The process's colours, derived once from the main context's background
// colour. False (and nothing styled) when no colour was chosen.
bool GetProcessViewsColors(ViewsColors* colors);

}  // namespace client

#endif  // KOVREL_BROWSER_VIEWS_COLORS_H_
