/*
 * Takes the prompt answers that come through the message router on the UI thread. Each request is
 * split by ParsePromptAnswer, and a cancelled prompt changes nothing. A frame-rate answer goes
 * straight to the browser's host. A device-scale answer goes to the browser's root window through
 * SetDeviceScaleFactor, which moves itself onto the main message loop's thread first. Every
 * request that parses as a prompt answer is acknowledged with an empty success.
 */
#include "tests/kovrel/browser/prompt_query_handler.h"

#include <cstdlib>

#include "include/base/cef_bind.h"
#include "include/cef_browser.h"
#include "include/wrapper/cef_helpers.h"
#include "tests/kovrel/browser/main_context.h"
#include "tests/kovrel/browser/main_message_loop.h"
#include "tests/kovrel/browser/root_window_manager.h"

namespace client {

namespace {

// Posts itself to the main loop when called from another thread, because RootWindow::GetForBrowser
// is main-thread only. With no loop it runs right where it is.
void SetDeviceScaleFactor(int browser_id, float scale_factor) {
  MainMessageLoop* loop = MainMessageLoop::Get();
  if (loop && !loop->RunsTasksOnCurrentThread()) {
    loop->PostClosure(
        base::Bind(&SetDeviceScaleFactor, browser_id, scale_factor));
    return;
  }
  CefRefPtr<RootWindow> root_window = RootWindow::GetForBrowser(browser_id);
  if (root_window)
    root_window->SetDeviceScaleFactor(scale_factor);
}

}  // namespace

bool PromptQueryHandler::OnQuery(CefRefPtr<CefBrowser> browser,
                                 CefRefPtr<CefFrame> frame,
                                 int64 query_id,
                                 const CefString& request,
                                 bool persistent,
                                 CefRefPtr<Callback> callback) {
  CEF_REQUIRE_UI_THREAD();
  std::string type, result;
  // Returning false tells the router that this handler did not take the query.
  if (!ParsePromptAnswer(request.ToString(), &type, &result))
    return false;

  // "null" is what a cancelled prompt enters.
  if (result != "null") {
    if (type == "FPS") {
      // atoi gives 0 for text like "abc", so 0, negatives and non-numbers all fall back to the
      // windowless frame rate in the context's browser settings. If there is no main context, the
      // settings stay default-constructed.
      int frame_rate = std::atoi(result.c_str());
      if (frame_rate < 1) {
        CefBrowserSettings settings;
        if (MainContext::Get())
          MainContext::Get()->PopulateBrowserSettings(&settings);
        frame_rate = settings.windowless_frame_rate;
      }
      browser->GetHost()->SetWindowlessFrameRate(frame_rate);
    } else if (type == "DSF") {
      // atof gives 0.0 for text that is not a number, and that value is passed on as it is.
      SetDeviceScaleFactor(browser->GetIdentifier(),
                           static_cast<float>(std::atof(result.c_str())));
    }
  }
  // Unknown types and cancelled prompts are answered with success too, so the page's query always
  // completes.
  callback->Success(CefString());
  return true;
}

}  // namespace client
