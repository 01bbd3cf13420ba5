// The composition an input method is building in a browser's page. The
// protocol can set, commit and cancel a composition but says nothing about
// where its characters are drawn, so after each change the page is asked
// for the boxes of the composed characters in its focused field, and the
// render handler hears them as OnImeCompositionRangeChanged (view
// coordinates) to place the input method's candidate window.
//
// Limits of the protocol: underlines and their thickness cannot be passed
// (the page underlines the whole composition thinly), and a commit always
// leaves the caret after the committed text.

#ifndef KOVREL_FRAMEWORK_ENGINE_OFFSCREEN_IME_COMPOSITION_H_
#define KOVREL_FRAMEWORK_ENGINE_OFFSCREEN_IME_COMPOSITION_H_

#include <mutex>
#include <string>
#include <vector>

#include "engine/browser/page_host.h"
#include "engine/browser/view_metrics.h"
#include "include/cef_render_handler.h"

namespace engine {

class ImeComposition {
 public:
  ImeComposition(PageHost* host, ViewMetrics* metrics)
      : host_(host), metrics_(metrics) {}

  // The framework's calls; any thread. |selection| is counted from the
  // start of the composition; a replacement range whose ends are both
  // below 0xFFFFFFFF replaces that range of the field's text.
  void Set(const CefString& text,
           const CefRange& replacement,
           const CefRange& selection);
  void Commit(const CefString& text);
  // Commits what is being composed, as it stands; nothing when nothing is.
  void Finish();
  void Cancel();
  // The page ended the composition itself (a click, the focus leaving):
  // there is nothing left to finish.
  void Interrupted();

  // What the page's answer about the composed characters says, in view
  // coordinates; false when it does not say anything usable. Public for
  // tests.
  static bool ParseBounds(const std::string& answer,
                          double zoom_factor,
                          CefRange* range,
                          std::vector<CefRect>* bounds);

 private:
  // Asks the page where the characters of the composition |text| are, the
  // caret standing |selection_start| characters into it.
  void ReportBounds(const std::string& text, int selection_start);

  PageHost* const host_;
  ViewMetrics* const metrics_;
  std::mutex mutex_;  // guards |composing_|
  std::string composing_;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_OFFSCREEN_IME_COMPOSITION_H_
