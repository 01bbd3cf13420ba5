/*
 * Pairs the two halves of each new window a page opens: the window-open event on the opener's
 * session and the new page target. They arrive in either order, so each waits in a per-opener
 * queue under the mutex until its partner shows up. Once paired, Decide moves to the UI thread,
 * works out the disposition from the features and the opener's latest click, and asks the
 * application's request and life-span handlers. A refusal closes the page through PageAttachments;
 * an accepted page becomes a BrowserImpl that adopts the target, either through the popup view
 * hook or in the window OnBeforePopup filled in. Tabs opened by a middle or modifier click have no
 * opener and are matched to the most recently clicked browser.
 */
#include "engine/browser/popups_manager.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

#include "cdp/input.h"
#include "cdp/typed_connection.h"
#include "engine/browser/browser_impl.h"
#include "engine/browser/page_attachments.h"
#include "engine/browser/popup_view_hook.h"
#include "engine/engine.h"
#include "engine/network/url_mapping.h"
#include "engine/ui_task.h"
#include "include/base/cef_logging.h"
#include "include/cef_life_span_handler.h"
#include "include/cef_request_handler.h"

namespace engine {

namespace {

// A click opens a new window only this soon after it.
constexpr unsigned long long kClickWindowMs = 1000;
// The two halves of one new window arrive this close together.
constexpr unsigned long long kPairingWindowMs = 3000;

using cdp::input::kControl;
using cdp::input::kMeta;
using cdp::input::kShift;

// The cast to unsigned char keeps tolower defined for bytes above 127.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return text;
}

// A linear scan of the engine's browsers; an empty id matches none, so a browser with no session
// yet is never returned for it.
CefRefPtr<BrowserImpl> BrowserBySession(const std::string& session_id) {
  if (Engine* engine = Engine::Get()) {
    for (CefRefPtr<BrowserImpl>& browser : engine->Browsers()) {
      if (!session_id.empty() && browser->session_id() == session_id)
        return browser;
    }
  }
  return nullptr;
}

CefRefPtr<BrowserImpl> BrowserByTarget(const std::string& target_id) {
  if (Engine* engine = Engine::Get()) {
    for (CefRefPtr<BrowserImpl>& browser : engine->Browsers()) {
      if (!target_id.empty() && browser->target_id() == target_id)
        return browser;
    }
  }
  return nullptr;
}

// A click counts only when its tick is set and under a second old, and it is a middle click or a
// left click with control, meta or shift. For example, a shift-left click 400 ms ago counts, and
// the same click 1200 ms ago does not.
bool IsNewTabClick(const BrowserImpl::MousePress& press) {
  return press.tick && GetTickCount64() - press.tick < kClickWindowMs &&
         (press.button == "middle" ||
          (press.button == "left" &&
           (press.modifiers & (kControl | kMeta | kShift))));
}

// Of all browsers with a qualifying click, the one with the largest tick wins; the result is null
// when none qualifies.
CefRefPtr<BrowserImpl> RecentlyClickedBrowser() {
  CefRefPtr<BrowserImpl> newest;
  unsigned long long newest_tick = 0;
  if (Engine* engine = Engine::Get()) {
    for (CefRefPtr<BrowserImpl>& browser : engine->Browsers()) {
      BrowserImpl::MousePress press = browser->last_mouse_press();
      if (IsNewTabClick(press) && press.tick > newest_tick) {
        newest = browser;
        newest_tick = press.tick;
      }
    }
  }
  return newest;
}

// Closing goes through PageAttachments, which lets a held popup run first so its opener's
// window.open returns.
void CloseTarget(const std::string& target_id) {
  PageAttachments::Get()->Close(target_id);
}

}  // namespace

// A feature without '=' gets an empty value and is skipped. A value only has to start with
// something strtol reads, so 'width=300px' gives 300 while 'width=px' is ignored.
CefPopupFeatures ParsePopupFeatures(const std::vector<std::string>& features) {
  CefPopupFeatures result;
  for (const std::string& feature : features) {
    size_t equals = feature.find('=');
    std::string name = Lower(feature.substr(0, equals));
    std::string value = equals == std::string::npos
                            ? std::string()
                            : feature.substr(equals + 1);
    char* end = nullptr;
    long number = strtol(value.c_str(), &end, 10);
    bool numeric = !value.empty() && end != value.c_str();
    if (!numeric)
      continue;
    // The value is clamped to ±100000 before narrowing to int. Sizes are also floored at 0, so
    // 'width=-5' sets width 0 with widthSet.
    int clamped =
        static_cast<int>(std::max(-100000L, std::min(100000L, number)));
    if (name == "left" || name == "screenx") {
      result.x = clamped;
      result.xSet = 1;
    } else if (name == "top" || name == "screeny") {
      result.y = clamped;
      result.ySet = 1;
    } else if (name == "width" || name == "innerwidth") {
      result.width = std::max(0, clamped);
      result.widthSet = 1;
    } else if (name == "height" || name == "innerheight") {
      result.height = std::max(0, clamped);
      result.heightSet = 1;
    }
  }
  return result;
}

// A position, a size or the exact entry 'popup' beats any click. A middle click or a
// control/meta-left click gives a tab, which comes to the foreground only with shift; a shift-left
// click alone gives a window. Anything else, including no recent click, gives a foreground tab.
// For example, a control+shift click with no features gives WOD_NEW_FOREGROUND_TAB.
cef_window_open_disposition_t PopupDisposition(
    const std::vector<std::string>& features,
    const std::string& recent_button,
    int recent_modifiers) {
  CefPopupFeatures parsed = ParsePopupFeatures(features);
  if (parsed.xSet || parsed.ySet || parsed.widthSet || parsed.heightSet ||
      std::find(features.begin(), features.end(), "popup") != features.end())
    return WOD_NEW_POPUP;
  if (recent_button == "middle" ||
      (recent_button == "left" && (recent_modifiers & (kControl | kMeta)))) {
    return (recent_modifiers & kShift) ? WOD_NEW_FOREGROUND_TAB
                                       : WOD_NEW_BACKGROUND_TAB;
  }
  if (recent_button == "left" && (recent_modifiers & kShift))
    return WOD_NEW_WINDOW;
  return WOD_NEW_FOREGROUND_TAB;
}

PopupsManager* PopupsManager::Get() {
  static PopupsManager manager;
  return &manager;
}

// Window-open events are taken from every session, while target creation is heard only when it
// comes with no session, i.e. from the browser-level connection.
void PopupsManager::Attach(devtools::DevToolsConnection* connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  connection_ = connection;
  cdp::TypedConnection typed(connection);
  subscriptions_.push_back(typed.On<cdp::page::WindowOpen>(
      [this](const cdp::page::WindowOpen& e, const std::string& session) {
        OnWindowOpen(session, e);
      }));
  subscriptions_.push_back(typed.On<cdp::target::TargetCreated>(
      [this](const cdp::target::TargetCreated& e, const std::string& session) {
        if (session.empty())
          OnTargetCreated(e.target_info);
      }));
}

// Clearing both queues drops any half still waiting for its partner, with no decision made.
void PopupsManager::Detach() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (connection_) {
    for (int id : subscriptions_)
      connection_->RemoveEventHandler(id);
  }
  subscriptions_.clear();
  connection_ = nullptr;
  requests_.clear();
  targets_.clear();
}

void PopupsManager::OnWindowOpen(const std::string& session_id,
                                 const cdp::page::WindowOpen& event) {
  // A window-open from a session that belongs to no browser is ignored.
  CefRefPtr<BrowserImpl> opener = BrowserBySession(session_id);
  if (!opener)
    return;
  Request request;
  request.url = ToAppUrl(event.url);
  // The browser cannot load an address of a custom scheme itself.
  request.load_here = IsCustomStandardUrl(event.url);
  request.name = event.window_name;
  request.user_gesture = event.user_gesture;
  // The tick lets OnTargetCreated discard requests older than the pairing window.
  request.tick = GetTickCount64();
  request.features = event.window_features;
  int id = opener->GetIdentifier();
  std::string target;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A target that already arrived for this opener is taken first in, first out; otherwise the
    // request waits for its target.
    auto& waiting = targets_[id];
    if (waiting.empty()) {
      requests_[id].push_back(std::move(request));
      return;
    }
    target = waiting.front();
    waiting.pop_front();
  }
  Decide(id, target, std::move(request));
}

void PopupsManager::OnTargetCreated(const cdp::target::TargetInfo& info) {
  // Only page targets can be new windows; other target types are ignored.
  if (info.type != "page")
    return;
  CefRefPtr<BrowserImpl> opener = BrowserByTarget(info.opener_id);
  std::string target = info.target_id;
  if (!opener) {
    // A link opened in a new tab by a middle or modifier click has no
    // opener and no window-open event; the click that just went to one of
    // our pages tells whose it is. Pages we create start blank.
    const std::string& url = info.url;
    if (url.empty() || url == "about:blank")
      return;
    CefRefPtr<BrowserImpl> clicked = RecentlyClickedBrowser();
    if (!clicked) {
      // Held for a browser that will never come: it runs without us.
      PageAttachments::Get()->Release(target);
      return;
    }
    Request request;
    request.url = ToAppUrl(url);
    request.user_gesture = true;
    // A tab the browser opens for a click starts loading at once.
    request.load_here = IsCustomStandardUrl(request.url);
    request.loaded_unheld = true;
    Decide(clicked->GetIdentifier(), target, std::move(request));
    return;
  }
  int id = opener->GetIdentifier();
  Request request;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& waiting = requests_[id];
    // A window.open that reused a named window opened no page; its request
    // must not be taken for this one's.
    unsigned long long now = GetTickCount64();
    // Stale requests are dropped first. With a request at tick 1000 and the target at 4500, 3500 >
    // 3000 discards the request, and the target then waits alone.
    while (!waiting.empty() && now - waiting.front().tick > kPairingWindowMs)
      waiting.pop_front();
    if (waiting.empty()) {
      targets_[id].push_back(target);
      return;
    }
    request = std::move(waiting.front());
    waiting.pop_front();
  }
  Decide(id, target, std::move(request));
}

void PopupsManager::Decide(int opener_id,
                           const std::string& target_id,
                           Request request) {
  // The opener may have closed while the halves waited; without it the new page is closed.
  Engine* engine = Engine::Get();
  CefRefPtr<BrowserImpl> opener =
      engine ? engine->FindBrowser(opener_id) : nullptr;
  if (!opener) {
    CloseTarget(target_id);
    return;
  }
  // The task holds a reference to the opener and a copy of the request until it runs on the UI
  // thread.
  PostTo(TID_UI, [opener, target_id, request] {
    BrowserImpl::MousePress press = opener->last_mouse_press();
    // A click counts only inside the click window, so an old click cannot steer a script's popup.
    bool recent = press.tick && GetTickCount64() - press.tick < kClickWindowMs;
    cef_window_open_disposition_t disposition =
        PopupDisposition(request.features, recent ? press.button : "",
                         recent ? press.modifiers : 0);
    CefRefPtr<CefClient> client = opener->GetClient();
    CefRefPtr<CefFrame> frame = opener->GetMainFrame();
    // Only tabs opened by a user gesture are offered to OnOpenURLFromTab. A true answer means the
    // application took the URL itself, and the browser's page is closed.
    if ((disposition == WOD_NEW_FOREGROUND_TAB ||
         disposition == WOD_NEW_BACKGROUND_TAB) &&
        request.user_gesture) {
      CefRefPtr<CefRequestHandler> handler =
          client ? client->GetRequestHandler() : nullptr;
      if (handler &&
          handler->OnOpenURLFromTab(opener.get(), frame, request.url,
                                    disposition, request.user_gesture)) {
        CloseTarget(target_id);
        return;
      }
    }
    // OnBeforePopup may change window_info, popup_client and settings, and the popup is built from
    // what it leaves there; returning true cancels the popup.
    CefPopupFeatures features = ParsePopupFeatures(request.features);
    CefWindowInfo window_info;
    CefRefPtr<CefClient> popup_client = client;
    CefBrowserSettings settings;
    CefRefPtr<CefDictionaryValue> extra_info;
    bool no_javascript_access = false;
    CefRefPtr<CefLifeSpanHandler> life_span =
        client ? client->GetLifeSpanHandler() : nullptr;
    if (life_span &&
        life_span->OnBeforePopup(opener.get(), frame, request.url, request.name,
                                 disposition, request.user_gesture, features,
                                 window_info, popup_client, settings,
                                 extra_info, &no_javascript_access)) {
      CloseTarget(target_id);
      return;
    }
    std::string url = request.url;
    const bool load_here = request.load_here;
    const bool loaded_unheld = request.loaded_unheld;
    // adopt captures everything by value, so a hook may call it after this task has returned.
    PopupAdopt adopt =
        [opener, popup_client, settings, target_id, url, load_here,
         loaded_unheld](const CefWindowInfo& info) -> CefRefPtr<CefBrowser> {
      Engine* engine = Engine::Get();
      if (!engine)
        return nullptr;
      // The popup gets the next browser id and is registered with the engine before Adopt hands it
      // the existing target, the URL and both load flags.
      CefRefPtr<BrowserImpl> popup = new BrowserImpl(
          engine->NextBrowserId(), popup_client, info, settings, true,
          // The browser process opened the page in the opener's storage.
          opener->GetRequestContext());
      engine->AddBrowser(popup);
      popup->Adopt(target_id, url, load_here, loaded_unheld);
      return popup.get();
    };
    const PopupViewHook& hook = GetPopupViewHook();
    // A hook that returns true owns the popup and must call adopt or the closing closure exactly
    // once; false falls through to the engine.
    if (hook && hook(opener.get(), popup_client, settings, adopt,
                     [target_id] { CloseTarget(target_id); })) {
      return;
    }
    // Without a hook, or when it declines, the popup goes into the window OnBeforePopup described.
    adopt(window_info);
  });
}

namespace {

// Function-local static, so the slot exists before the first set or get; it has no lock and is for
// the UI thread.
PopupViewHook& PopupViewHookSlot() {
  static PopupViewHook hook;
  return hook;
}

}  // namespace

void SetPopupViewHook(PopupViewHook hook) {
  PopupViewHookSlot() = std::move(hook);
}

const PopupViewHook& GetPopupViewHook() {
  return PopupViewHookSlot();
}

}  // namespace engine
