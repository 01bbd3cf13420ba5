/*
 * Derives the background, hover and text colours of a Views window from one background colour, and
 * caches those of the process's chosen colour on first use.
 */
#include "tests/kovrel/browser/views_colors.h"

#include "tests/kovrel/browser/main_context.h"

namespace client {

namespace {

int HoverChannel(int channel) {
  // Keeps the result in 0..255: 200 gives 125 and 40 gives 115.
  return channel < 127 ? channel + 75 : channel - 75;
}

}  // namespace

ViewsColors DeriveViewsColors(cef_color_t background) {
  const int r = CefColorGetR(background);
  const int g = CefColorGetG(background);
  const int b = CefColorGetB(background);
  ViewsColors colors;
  colors.background = background;
  colors.hover =
      CefColorSetARGB(255, HoverChannel(r), HoverChannel(g), HoverChannel(b));
  // A background of (30, 30, 30) gives text of (225, 225, 225).
  colors.text = CefColorSetARGB(255, 255 - r, 255 - g, 255 - b);
  return colors;
}

bool GetProcessViewsColors(ViewsColors* colors) {
  // The context's answers never change after start-up, so neither do these.
  static const ViewsColors process_colors = [] {
    MainContext* context = MainContext::Get();
    // Without a main context the background counts as 0, which the check below treats as no colour
    // chosen.
    return DeriveViewsColors(context ? context->GetBackgroundColor() : 0);
  }();
  // A background of 0 means no colour; callers keep their default styling.
  if (process_colors.background == 0)
    return false;
  *colors = process_colors;
  return true;
}

}  // namespace client
