/*
 * Turns a real, uncancelled "contextmenu" event in the page into the application's context menu
 * handler calls. The injected script reports what was under the pointer as JSON.
 * OnContextMenuReport parses that report into a ContextMenuParamsImpl and posts ShowContextMenu to
 * the UI thread. ShowContextMenu builds the default items, lets the application change them, and
 * either lets the application run the menu or shows a popup menu on the browser's window. Every
 * way out goes through one RunContextMenuCallbackImpl, which on the UI thread carries out the
 * chosen command and then reports the menu dismissed, at most once.
 */
#include "engine/page/context_menu.h"

#include <windows.h>

#include <atomic>

#include "cdp/page_reports.h"
#include "engine/network/url_mapping.h"
#include "engine/ui_task.h"
#include "engine/windows/context_menu_win.h"
#include "include/base/cef_logging.h"
#include "include/cef_context_menu_handler.h"
#include "include/cef_context_menu_params.h"
#include "include/cef_menu_model.h"

namespace engine {

namespace {

// Reports, after the page's own listeners had their say, a real (not
// script-made) context menu event that nobody cancelled, with what was
// under the pointer. Positions are made relative to the top document
// through every same-origin frame above.
const char kScript[] =
    "(function() {"
    "  const report = window.__kovrelContextMenu;"
    "  if (!report) return;"
    "  addEventListener('contextmenu', (event) => {"
    "    if (!event.isTrusted) return;"
    "    setTimeout(() => {"
    "      if (event.defaultPrevented) return;"
    "      let x = event.clientX, y = event.clientY;"
    "      for (let w = window; w !== w.top; w = w.parent) {"
    "        try {"
    "          const r = w.frameElement.getBoundingClientRect();"
    "          x += r.left; y += r.top;"
    "        } catch (e) { break; }"
    "      }"
    "      let t = event.target;"
    "      if (t && !(t instanceof Element)) t = t.parentElement;"
    "      const link = t ? t.closest('a[href]') : null;"
    "      const media = t ? t.closest('img, video, audio') : null;"
    "      const text = t && t.matches('textarea, input') &&"
    "          !t.matches('[type=button], [type=submit], [type=reset], "
    "[type=checkbox], [type=radio], [type=image], [type=file], "
    "[type=range], [type=color]');"
    "      const editable = !!t && (t.isContentEditable || text);"
    "      const titled = t ? t.closest('[title]') : null;"
    "      let selection = '';"
    "      try {"
    "        selection = text ? t.value.substring(t.selectionStart, "
    "            t.selectionEnd) : String(getSelection());"
    "      } catch (e) {}"
    "      report(JSON.stringify({x: Math.round(x), y: Math.round(y),"
    "          link: link ? link.href : '',"
    "          image: !!media && media.tagName === 'IMG',"
    "          source: media ? (media.currentSrc || media.src || '') : '',"
    "          editable: editable, spellcheck: editable && t.spellcheck,"
    "          selection: selection, title: titled ? titled.title : '',"
    "          frameUrl: location.href, charset: document.characterSet,"
    "          subframe: window !== window.top}));"
    "    }, 0);"
    "  }, true);"
    "})();";

// A fixed snapshot of one report: each getter returns a value set in the constructor, so the
// params stay the same however long the application keeps them.
class ContextMenuParamsImpl : public CefContextMenuParams {
 public:
  ContextMenuParamsImpl(const cdp::page_reports::ContextMenu& report,
                        const std::string& page_url) {
    x_ = report.x;
    y_ = report.y;
    // Link, source and frame URLs go through ToAppUrl; the page URL is stored as the caller passed
    // it.
    link_url_ = ToAppUrl(report.link);
    source_url_ = ToAppUrl(report.source);
    has_image_ = report.image;
    title_ = report.title;
    page_url_ = page_url;
    frame_url_ = ToAppUrl(report.frame_url);
    charset_ = report.charset;
    selection_ = report.selection;
    editable_ = report.editable;
    spellcheck_ = report.spellcheck;
    // Every menu is opened on a page; the other bits say what else.
    int flags = CM_TYPEFLAG_PAGE;
    // The flags add up. For example, a selected word inside a link gives PAGE | LINK | SELECTION.
    if (!link_url_.empty())
      flags |= CM_TYPEFLAG_LINK;
    // An image with no source URL still counts as media, because has_image_ alone sets the bit.
    if (!source_url_.empty() || has_image_)
      flags |= CM_TYPEFLAG_MEDIA;
    if (!selection_.empty())
      flags |= CM_TYPEFLAG_SELECTION;
    if (editable_)
      flags |= CM_TYPEFLAG_EDITABLE;
    if (report.subframe)
      flags |= CM_TYPEFLAG_FRAME;
    flags_ = static_cast<TypeFlags>(flags);
  }

  int GetXCoord() override { return x_; }
  int GetYCoord() override { return y_; }
  TypeFlags GetTypeFlags() override { return flags_; }
  CefString GetLinkUrl() override { return link_url_; }
  // No filtered form of the link is kept, so this returns the same URL as GetLinkUrl.
  CefString GetUnfilteredLinkUrl() override { return link_url_; }
  CefString GetSourceUrl() override { return source_url_; }
  bool HasImageContents() override { return has_image_; }
  CefString GetTitleText() override { return title_; }
  CefString GetPageUrl() override { return page_url_; }
  CefString GetFrameUrl() override { return frame_url_; }
  CefString GetFrameCharset() override { return charset_; }
  CefString GetSelectionText() override { return selection_; }
  // The headless browser does no spell checking.
  CefString GetMisspelledWord() override { return CefString(); }
  bool GetDictionarySuggestions(std::vector<CefString>& suggestions) override {
    suggestions.clear();
    return false;
  }
  bool IsEditable() override { return editable_; }
  bool IsSpellCheckEnabled() override { return spellcheck_; }
  // The menu is always the framework's own model, never one the page defined.
  bool IsCustomMenu() override { return false; }

 private:
  int x_ = 0;
  int y_ = 0;
  TypeFlags flags_ = CM_TYPEFLAG_NONE;
  std::string link_url_, source_url_, title_, page_url_, frame_url_, charset_,
      selection_;
  bool has_image_ = false;
  bool editable_ = false;
  bool spellcheck_ = false;
  IMPLEMENT_REFCOUNTING(ContextMenuParamsImpl);
};

// Chooses exactly one of three sets. Editable fields get the edit commands, otherwise a selection
// gets Copy only, otherwise navigation. Editable is checked first, so text selected inside an
// input gets the full edit set, not just Copy.
void AddDefaultItems(CefRefPtr<CefMenuModel> model,
                     CefRefPtr<CefContextMenuParams> params,
                     CefRefPtr<CefBrowser> browser) {
  if (params->IsEditable()) {
    model->AddItem(MENU_ID_UNDO, "&Undo");
    model->AddItem(MENU_ID_REDO, "&Redo");
    model->AddSeparator();
    model->AddItem(MENU_ID_CUT, "Cu&t");
    model->AddItem(MENU_ID_COPY, "&Copy");
    model->AddItem(MENU_ID_PASTE, "&Paste");
    model->AddItem(MENU_ID_DELETE, "&Delete");
    model->AddSeparator();
    model->AddItem(MENU_ID_SELECT_ALL, "Select &All");
    return;
  }
  if (params->GetTypeFlags() & CM_TYPEFLAG_SELECTION) {
    model->AddItem(MENU_ID_COPY, "&Copy");
    return;
  }
  model->AddItem(MENU_ID_BACK, "&Back");
  // Back and Forward are added even when they can't be used, only disabled, so the menu keeps the
  // same shape.
  model->SetEnabled(MENU_ID_BACK, browser->CanGoBack());
  model->AddItem(MENU_ID_FORWARD, "&Forward");
  model->SetEnabled(MENU_ID_FORWARD, browser->CanGoForward());
  model->AddSeparator();
  model->AddItem(MENU_ID_RELOAD, "Re&load");
}

// What the framework does for its own items when the application leaves
// a command to it.
void RunDefaultCommand(CefRefPtr<CefBrowser> browser,
                       CefRefPtr<CefFrame> frame,
                       int command_id) {
  // Also covers ids that AddDefaultItems never adds, such as reload without cache, stop, print and
  // view source. An application that adds those ids in OnBeforeContextMenu and leaves the command
  // to the framework gets them carried out here.
  switch (command_id) {
    case MENU_ID_BACK:
      browser->GoBack();
      break;
    case MENU_ID_FORWARD:
      browser->GoForward();
      break;
    case MENU_ID_RELOAD:
      browser->Reload();
      break;
    case MENU_ID_RELOAD_NOCACHE:
      browser->ReloadIgnoreCache();
      break;
    case MENU_ID_STOPLOAD:
      browser->StopLoad();
      break;
    case MENU_ID_UNDO:
      frame->Undo();
      break;
    case MENU_ID_REDO:
      frame->Redo();
      break;
    case MENU_ID_CUT:
      frame->Cut();
      break;
    case MENU_ID_COPY:
      frame->Copy();
      break;
    case MENU_ID_PASTE:
      frame->Paste();
      break;
    case MENU_ID_DELETE:
      frame->Delete();
      break;
    case MENU_ID_SELECT_ALL:
      frame->SelectAll();
      break;
    case MENU_ID_PRINT:
      browser->GetHost()->Print();
      break;
    case MENU_ID_VIEW_SOURCE:
      frame->ViewSource();
      break;
    default:
      break;  // the application's own items mean nothing to us
  }
}

// Answers one menu: the chosen command is offered to the application and
// then carried out, and the menu is reported dismissed, whichever way it
// ends; a callback let go unanswered dismisses it.
class RunContextMenuCallbackImpl : public CefRunContextMenuCallback {
 public:
  RunContextMenuCallbackImpl(CefRefPtr<CefBrowser> browser,
                             CefRefPtr<CefFrame> frame,
                             CefRefPtr<CefContextMenuParams> params)
      : browser_(browser), frame_(frame), params_(params) {}
  // A callback released without an answer still reports the menu dismissed. After Continue or
  // Cancel, answered_ makes this call return at once.
  ~RunContextMenuCallbackImpl() override { Cancel(); }

  void Continue(int command_id, int event_flags) override {
    // The first of Continue, Cancel or the destructor to set answered_ wins, and every later call
    // returns. The command and the dismissal therefore run at most once per menu, whichever thread
    // answers.
    if (answered_.exchange(true))
      return;
    // The task captures its own references, so it does not depend on this callback object staying
    // alive.
    CefRefPtr<CefBrowser> browser = browser_;
    CefRefPtr<CefFrame> frame = frame_;
    CefRefPtr<CefContextMenuParams> params = params_;
    RunOn(TID_UI, [browser, frame, params, command_id, event_flags] {
      // The handler is looked up again when the task runs on the UI thread, not taken from when
      // the menu opened.
      CefRefPtr<CefClient> client = browser->GetHost()->GetClient();
      CefRefPtr<CefContextMenuHandler> handler =
          client ? client->GetContextMenuHandler() : nullptr;
      // When OnContextMenuCommand returns true, the application has handled the command.
      // Otherwise, or with no handler, the framework runs its default for known ids.
      if (!handler ||
          !handler->OnContextMenuCommand(browser.get(), frame, params,
                                         command_id, event_flags)) {
        RunDefaultCommand(browser, frame, command_id);
      }
      // Dismissal is reported after the command has run, to the same handler.
      if (handler)
        handler->OnContextMenuDismissed(browser.get(), frame);
    });
  }
  void Cancel() override {
    if (answered_.exchange(true))
      return;
    CefRefPtr<CefBrowser> browser = browser_;
    CefRefPtr<CefFrame> frame = frame_;
    RunOn(TID_UI, [browser, frame] {
      CefRefPtr<CefClient> client = browser->GetHost()->GetClient();
      if (auto handler = client ? client->GetContextMenuHandler() : nullptr)
        handler->OnContextMenuDismissed(browser.get(), frame);
    });
  }

 private:
  const CefRefPtr<CefBrowser> browser_;
  const CefRefPtr<CefFrame> frame_;
  const CefRefPtr<CefContextMenuParams> params_;
  std::atomic<bool> answered_{false};
  IMPLEMENT_REFCOUNTING(RunContextMenuCallbackImpl);
};

void ShowContextMenu(PageHost* page,
                     CefRefPtr<CefBrowser> browser,
                     CefRefPtr<CefFrame> frame,
                     CefRefPtr<CefContextMenuParams> params) {
  // The page may have closed between the report and this UI task; then no handler is called.
  if (page->closed())
    return;
  CefRefPtr<CefClient> client = browser->GetHost()->GetClient();
  CefRefPtr<CefContextMenuHandler> handler =
      client ? client->GetContextMenuHandler() : nullptr;
  // The model has no delegate; choices come back only through the callback.
  CefRefPtr<CefMenuModel> model = CefMenuModel::CreateMenuModel(nullptr);
  AddDefaultItems(model, params, browser);
  if (handler)
    handler->OnBeforeContextMenu(browser.get(), frame, params, model);
  // An application that removes every item in OnBeforeContextMenu gets no RunContextMenu call and
  // no dismissal report.
  if (model->GetCount() == 0)
    return;  // the application cleared it: no menu at all
  // Created before RunContextMenu, so an application that runs its own menu can keep the callback
  // and answer it later.
  CefRefPtr<CefRunContextMenuCallback> callback =
      new RunContextMenuCallbackImpl(browser, frame, params);
  // A true answer means the application shows the menu and must call Continue or Cancel;
  // otherwise, releasing the callback cancels it.
  if (handler &&
      handler->RunContextMenu(browser.get(), frame, params, model, callback)) {
    return;
  }
  HWND hwnd = browser->GetHost()->GetWindowHandle();
  // Windowless browsers end here.
  if (!hwnd) {
    // A windowless browser has nowhere to show a menu of its own.
    callback->Cancel();
    return;
  }
  // The report's position is taken as client coordinates of the browser window and turned into
  // screen coordinates for the popup.
  POINT point = {params->GetXCoord(), params->GetYCoord()};
  ClientToScreen(hwnd, &point);
  // A result of 0 is taken as no item chosen, and the menu is cancelled.
  int chosen = RunPopupMenu(hwnd, model, point.x, point.y);
  if (chosen)
    callback->Continue(chosen, EVENTFLAG_NONE);
  else
    callback->Cancel();
}

// Runs when the page script calls the report function; the payload is the JSON it built.
void OnContextMenuReport(HookHost& host,
                         CefRefPtr<FrameImpl> frame,
                         const std::string& payload) {
  cdp::page_reports::ContextMenu report;
  if (!cdp::page_reports::ParseContextMenu(payload, &report)) {
    LOG(WARNING) << "Ignored a malformed context menu report.";
    return;
  }
  PageHost* page = &host.page();
  CefRefPtr<CefBrowser> self = page->browser();
  // Without a main frame, the page URL is left empty and the menu is still shown.
  CefRefPtr<CefFrame> main = self->GetMainFrame();
  CefRefPtr<CefContextMenuParams> params = new ContextMenuParamsImpl(
      report, main ? main->GetURL().ToString() : std::string());
  // The params are built here and the menu is shown on the UI thread. The browser and params are
  // captured as references; the page pointer is raw, and ShowContextMenu checks closed() before
  // using it.
  page->PostUi([page, self, frame, params] {
    ShowContextMenu(page, self, frame.get(), params);
  });
}

}  // namespace

// The name is the report function the script looks up as window.__kovrelContextMenu.
const PageHook kContextMenuHook = {"__kovrelContextMenu", kScript,
                                   &OnContextMenuReport};

}  // namespace engine
