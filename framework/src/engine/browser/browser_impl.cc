#include "engine/browser/browser_impl.h"

#include <windows.h>

#include <thread>

#include "cdp/emulation.h"
#include "cdp/page.h"
#include "cdp/runtime.h"
#include "cdp/target.h"
#include "engine/browser/engine_channel.h"
#include "engine/browser/page_attachments.h"
#include "engine/context/extension_impl.h"
#include "engine/engine.h"
#include "engine/network/image_download.h"
#include "engine/network/url_mapping.h"
#include "engine/page/display_hooks.h"
#include "engine/page/pdf_printer.h"
#include "engine/ui_task.h"
#include "engine/windows/browser_window_win.h"
#include "engine/windows/external_protocol_win.h"
#include "engine/windows/file_dialog_win.h"
#include "engine/windows/top_level_close_win.h"
#include "include/base/cef_logging.h"

namespace engine {

namespace {

std::atomic<int> g_next_devtools_message{1000000};

}  // namespace

BrowserImpl::BrowserImpl(int id,
                         CefRefPtr<CefClient> client,
                         const CefWindowInfo& window_info,
                         const CefBrowserSettings& settings,
                         bool is_popup,
                         CefRefPtr<CefRequestContext> request_context)
    : id_(id),
      client_(client),
      handlers_(client),
      window_info_(window_info),
      settings_(settings),
      is_popup_(is_popup),
      request_context_(RequestContextImpl::From(request_context)),
      session_(EngineChannelSource()),
      renderer_(
          std::make_shared<RendererHost>(static_cast<PageHost*>(this),
                                         &frames_,
                                         static_cast<RendererOwner*>(this))),
      frames_(this,
              [this](int64 frame) {
                if (renderer_)
                  renderer_->OnFrameDetached(frame);
              }),
      navigation_(
          this,
          &frames_,
          Navigation::Hooks{
              [this](const std::string& frame_id,
                     CefRefPtr<CefRequest> request) {
                interception_.NoteNavigation(frame_id, request);
              },
              [this](const std::string& frame_id, const std::string& url) {
                HandleExternalProtocol(this, &frames_, frame_id, url);
              },
              [this] {
                PostUi([this] {
                  if (window_)
                    window_->ExpectPicture();
                });
              }}),
      console_(this),
      dialogs_(this,
               JsDialogs::Hooks{[this]() -> HWND {
                                  return window_ ? window_->hwnd() : nullptr;
                                },
                                [this] {
                                  std::lock_guard<std::mutex> lock(mutex_);
                                  closing_ = false;
                                }}),
      title_(this, &frames_),
      metrics_(this),
      screen_(this, &metrics_, [this] { return window_.get(); }),
      offscreen_(this, &metrics_),
      cursor_(this,
              &frames_,
              window_info.windowless_rendering_enabled &&
                  handlers_.render() != nullptr),
      input_(this, &metrics_),
      drag_source_(this,
                   &input_,
                   &metrics_,
                   window_info.windowless_rendering_enabled &&
                       handlers_.render() != nullptr),
      finder_(this),
      interception_(this,
                    &frames_,
                    [this](const cdp::fetch::RequestPaused& e) {
                      if (!RendererHost::IsNativeCall(e.request.url))
                        return false;
                      renderer_->OnNativeCall(e);
                      return true;
                    }),
      auth_(this),
      certificates_(this, &navigation_),
      renderer_script_(renderer_, &frames_),
      page_hooks_(this, &frames_, &input_.sent_keys()),
      preferences_(this, request_context_->preferences()),
      accessibility_(this),
      accessible_window_(std::make_shared<AxWindowState>()),
      features_{&frames_,      &navigation_,   &domains_, &interception_,
                &auth_,        &certificates_, &title_,   &renderer_script_,
                &page_hooks_,  &console_,      &dialogs_, &screen_,
                &preferences_, &offscreen_,    &cursor_,  &drag_source_,
                &accessibility_} {
  accessibility_.set_on_change([this] {
    const int focus_before =
        accessible_window_->page ? accessible_window_->page->focus_id : -1;
    accessible_window_->page = accessibility_.page();
    const int focus = accessible_window_->page->focus_id;
    // Screen readers follow the focus through the window's events.
    if (accessible_window_->hwnd && focus != focus_before && focus > 0) {
      NotifyWinEvent(EVENT_OBJECT_FOCUS, accessible_window_->hwnd, OBJID_CLIENT,
                     -focus);
    }
  });
  for (PageFeature* feature : features_)
    feature->Subscribe(session_);
  SubscribeLifetime();
}

BrowserImpl::~BrowserImpl() = default;

void BrowserImpl::StopRenderer() {
  // Waiting for the renderer to end must not hold up the caller (the
  // protocol reader, or the engine shutting down).
  std::shared_ptr<RendererHost> host = renderer_;
  CefRefPtr<BrowserImpl> keep(this);
  std::thread([host, keep] { host->Stop(); }).detach();
}

void BrowserImpl::PostUi(std::function<void()> task) {
  CefRefPtr<BrowserImpl> self(this);
  PostTo(TID_UI, [self, task] { task(); });
}

void BrowserImpl::Create(const std::string& url) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    first_url_ = url;
  }
  // A renderer process takes a while to start under Wine; it starts while
  // the page is being made, not after.
  renderer_->Start();
  CefRefPtr<BrowserImpl> self(this);
  // A new context's storage may still be on its way.
  request_context_->storage()->WhenReady(
      [self, url](bool ok, const std::string& context_id,
                  const std::string& error) {
        if (!ok) {
          LOG(ERROR) << "No page can be created: its request context could "
                        "not be set up ("
                     << error << ").";
          return;
        }
        self->CreateTarget(url, context_id);
      });
}

void BrowserImpl::CreateTarget(const std::string& url,
                               const std::string& browser_context_id,
                               bool replacing) {
  if (!Engine::Get())
    return;
  CefRefPtr<BrowserImpl> self(this);
  session_.SendToBrowser(
      cdp::target::CreateTarget{"about:blank", browser_context_id},
      [self, url,
       replacing](const cdp::Response<cdp::target::CreateTargetResult>& made) {
        if (!made.ok) {
          LOG(ERROR) << "Chromium refused a new page: " << made.error_message;
          return;
        }
        std::string target = made.result.target_id;
        PageAttachments::Get()->Claim(
            target, [self, target, url,
                     replacing](const PageAttachments::Attachment& a) {
              if (a.session_id.empty()) {
                LOG(ERROR) << "Cannot attach to a new page: " << a.error;
                return;
              }
              self->OnAttached(target, a.session_id, a.waiting, url, replacing);
            });
      });
}

void BrowserImpl::Adopt(const std::string& target_id,
                        const std::string& app_url,
                        bool load_here,
                        bool loaded_unheld) {
  if (!Engine::Get())
    return;
  // Its renderer starts while the page is being handed over.
  renderer_->Start();
  CefRefPtr<BrowserImpl> self(this);
  PageAttachments::Get()->Claim(
      target_id, [self, target_id, app_url, load_here,
                  loaded_unheld](const PageAttachments::Attachment& a) {
        if (a.session_id.empty()) {
          LOG(ERROR) << "Cannot attach to a popup: " << a.error;
          return;
        }
        self->OnAttached(target_id, a.session_id, a.waiting, std::string());
        CefRefPtr<FrameImpl> frame = self->frames_.Find(target_id);
        if (frame && frame->GetURL().empty())
          frame->SetUrl(app_url);
        // A page held from its start asks for its first address once it
        // runs, and one of a custom scheme is carried out as any other
        // navigation of the page; a page that ran before we could hold it
        // gave up on that address already.
        if (load_here && (!a.waiting || loaded_unheld))
          self->Navigate(app_url, std::string());
      });
}

void BrowserImpl::SubscribeLifetime() {
  session_.OnBrowser<cdp::target::TargetDestroyed>(
      [this](const cdp::target::TargetDestroyed& e) {
        if (e.target_id == target_id())
          OnClosed();
      });
  session_.OnBrowser<cdp::target::DetachedFromTarget>(
      [this](const cdp::target::DetachedFromTarget& e) {
        if (e.session_id == session_.id())
          OnClosed();
      });
  session_.OnBrowser<cdp::target::TargetCrashed>(
      [this](const cdp::target::TargetCrashed& e) {
        if (e.target_id != target_id())
          return;
        OnRendererTerminated(e.status == "killed" ? TS_PROCESS_WAS_KILLED
                             : e.status == "oom"  ? TS_PROCESS_OOM
                                                  : TS_PROCESS_CRASHED);
      });
  session_.On<cdp::inspector::TargetCrashed>(
      [this](const cdp::inspector::TargetCrashed&) {
        OnRendererTerminated(TS_PROCESS_CRASHED);
      });
}

void BrowserImpl::OnAttached(const std::string& target_id,
                             const std::string& session_id,
                             bool waiting,
                             const std::string& url,
                             bool replacing) {
  if (!Engine::Get())
    return;
  CefRefPtr<BrowserImpl> self(this);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    target_id_ = target_id;
  }
  if (replacing)
    frames_.Replace(target_id);
  else
    frames_.SetMain(target_id);
  // Handlers keep the browser alive while they run, until it closes.
  std::shared_ptr<void> owner(nullptr, [self](void*) {});
  session_.Attach(session_id, owner, [this, replacing] {
    for (PageFeature* feature : features_)
      feature->Enable(session_);
    if (replacing)
      metrics_.Apply();  // the size the view has now
    else if (window_info_.width > 0 && window_info_.height > 0)
      OnViewResized(window_info_.width, window_info_.height);
  });
  auto go_on = [self, waiting, url, replacing] {
    if (waiting) {
      if (self->is_popup_)
        self->GiveUpInitialDocument();
      self->session_.Send(cdp::runtime::RunIfWaitingForDebugger{});
    }
    if (replacing)
      self->PostUi([self] { self->OnReplaced(); });
    else
      self->PostUi([self] { self->OnReady(); });
    if (url.empty())
      return;
    auto navigate = [self, url] { self->Navigate(url, std::string()); };
    // A held popup's page commands (its scripts for new documents among
    // them) wait in its renderer until it runs; its first document must not
    // come before they are in place, or that document runs without them
    // (seen with the DevTools window, which never reported its title).
    if (waiting && self->is_popup_)
      self->AfterRendererAnswers(navigate);
    else
      navigate();
  };
  // Commands run in order: once this is answered the page can be driven.
  // A held popup's renderer may not answer before it runs (its opener waits
  // in a click that opened it, on the same thread), so it runs once the
  // browser process has its requests intercepted: the page's own commands
  // reach it before any document of its can.
  if (waiting && is_popup_) {
    session_.Send(cdp::page::GetNavigationHistory{},
                  [go_on](const cdp::Response<cdp::page::NavigationHistory>&) {
                    go_on();
                  });
    return;
  }
  AfterRendererAnswers(go_on);
}

void BrowserImpl::AfterRendererAnswers(std::function<void()> then) {
  session_.Send(
      cdp::runtime::Evaluate{"1", {}, {}, 0},
      [then](const cdp::Response<cdp::runtime::EvaluateResult>&) { then(); });
}

void BrowserImpl::GiveUpInitialDocument() {
  // A popup's first, empty document has its opener's origin and a script
  // context already while it is held; a page of that origin would take
  // over its window, context and all, and no script for new documents runs
  // again there, so the page would be left without its page script. Its
  // requests are the opener's besides (they are intercepted, if at all, in
  // the opener's session), so it cannot connect itself. Opened once, the
  // document is no longer the window's initial one: the page gets a window
  // and a context of its own.
  session_.Send(cdp::runtime::Evaluate{
      "if (window.opener) { document.open(); document.close(); } 0",
      {},
      {},
      0});
}

void BrowserImpl::OnReplaced() {
  // The window and the client stay; only the pictures must start again.
  if (window_) {
    screen_.Start();
    window_->ExpectPicture();
  }
}

void BrowserImpl::OnReady() {
  if (!window_info_.windowless_rendering_enabled &&
      window_info_.parent_window) {
    window_ = BrowserWindow::Create(
        {static_cast<PageHost*>(this), &input_, &metrics_, &screen_},
        window_info_);
    if (window_) {
      SetUpAccessibleWindow();
      RECT client;
      GetClientRect(window_->hwnd(), &client);
      OnViewResized(client.right, client.bottom);
      screen_.Start();
      window_->ExpectPicture();
    }
  }
  if (window_info_.windowless_rendering_enabled && handlers_.render()) {
    OffscreenView::Options options;
    options.external_begin_frames = window_info_.external_begin_frame_enabled;
    options.shared_textures = window_info_.shared_texture_enabled;
    if (settings_.windowless_frame_rate > 0)
      options.frame_rate = settings_.windowless_frame_rate;
    offscreen_.Start(options);
  }
  if (CefRefPtr<CefLifeSpanHandler> handler = handlers_.life_span())
    handler->OnAfterCreated(this);
}

void BrowserImpl::Navigate(const std::string& app_url,
                           const std::string& frame_id) {
  navigation_.Navigate(app_url, frame_id);
}

void BrowserImpl::NavigateWithRequest(CefRefPtr<CefRequest> request,
                                      const std::string& frame_id) {
  navigation_.Navigate(request->GetURL().ToString(), frame_id, request);
}

CefRefPtr<FrameImpl> BrowserImpl::FindFrameById(const std::string& frame_id) {
  return frames_.Find(frame_id);
}

int BrowserImpl::ContextIdOfFrame(const std::string& frame_id) {
  return frames_.ContextIdOfFrame(frame_id);
}

void BrowserImpl::SendToRenderer(int64 frame_identifier,
                                 CefRefPtr<CefProcessMessage> message) {
  if (renderer_)
    renderer_->SendProcessMessage(frame_identifier, message);
}

void BrowserImpl::DeliverToClient(CefRefPtr<FrameImpl> frame,
                                  CefRefPtr<CefProcessMessage> message) {
  CefRefPtr<BrowserImpl> self(this);
  PostUi([self, frame, message] {
    if (self->client_ && !self->closed_) {
      self->client_->OnProcessMessageReceived(self.get(), frame.get(),
                                              PID_RENDERER, message);
    }
  });
}

void BrowserImpl::OnRendererTerminated(cef_termination_status_t status) {
  if (closed_)
    return;
  CefRefPtr<BrowserImpl> self(this);
  PostUi([self, status] {
    if (auto handler = self->handlers_.request())
      handler->OnRenderProcessTerminated(self.get(), status);
  });
}

void BrowserImpl::OnClosed() {
  if (closed_.exchange(true))
    return;
  session_.Close();
  interception_.Stop();
  StopRenderer();
  CefRefPtr<BrowserImpl> self(this);
  PostTo(TID_UI, [self] {
    CefRefPtr<CefLifeSpanHandler> handler = self->handlers_.life_span();
    if (!(handler && handler->DoClose(self.get()))) {
      if (self->window_) {
        CloseTopLevelWindow(self->window_->hwnd());
      } else if (!self->window_info_.windowless_rendering_enabled) {
        // Closed before its page's window was made (a popup closed as it
        // opened): the window that was to hold it closes all the same, or
        // it would wait for this browser for ever.
        CloseTopLevelWindowOf(self->window_info_.parent_window);
      }
    }
    self->window_.reset();
    self->frames_.DetachAll();
    if (handler)
      handler->OnBeforeClose(self.get());
    // DevTools go with the page they inspect.
    if (self->devtools_)
      self->devtools_->Close();
    if (self->close_observer_) {
      std::function<void()> observer;
      observer.swap(self->close_observer_);
      observer();
    }
    if (Engine* engine = Engine::Get())
      engine->RemoveBrowser(self->id_);
  });
}

void BrowserImpl::Abandon() {
  closed_ = true;
  StopRenderer();
  session_.Abandon();
  frames_.DetachAll();
}

void BrowserImpl::OnEngineLost() {
  if (closed_)
    return;
  // Ends the application's handlers of the page's requests, a folder walk
  // behind a page's script among them.
  interception_.Stop();
  session_.Detach();
  navigations_at_loss_ = navigation_.count();
  navigation_.OnEngineLost();
}

void BrowserImpl::Reattach() {
  if (closed_)
    return;
  // The client's crash handling ran on the UI thread as soon as the loss
  // was known, long before a browser process runs again; an address it
  // asked for wins over the last one. Its own command waits in the session
  // and reaches the page before the page can be driven, which Chromium may
  // not carry out: the address is asked for again once the page is ready.
  std::string url;
  if (navigation_.count() != navigations_at_loss_) {
    url = navigation_.last_requested();
  } else if (CefRefPtr<FrameImpl> main = frames_.main()) {
    url = main->GetURL().ToString();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    target_id_.clear();
  }
  CefRefPtr<BrowserImpl> self(this);
  request_context_->storage()->WhenReady(
      [self, url](bool ok, const std::string& context_id,
                  const std::string& error) {
        if (!ok) {
          LOG(ERROR) << "The page cannot be shown again: its request context "
                        "could not be set up ("
                     << error << ").";
          return;
        }
        self->CreateTarget(url, context_id, /*replacing=*/true);
      });
}

// CefBrowser ---------------------------------------------------------------

namespace {

cdp::runtime::Evaluate Script(const std::string& expression) {
  cdp::runtime::Evaluate evaluate;
  evaluate.expression = expression;
  return evaluate;
}

}  // namespace

bool BrowserImpl::CanGoBack() {
  return navigation_.can_go_back();
}

void BrowserImpl::GoBack() {
  session_.Send(Script("history.back()"));
}

bool BrowserImpl::CanGoForward() {
  return navigation_.can_go_forward();
}

void BrowserImpl::GoForward() {
  session_.Send(Script("history.forward()"));
}

bool BrowserImpl::IsLoading() {
  return navigation_.loading();
}

void BrowserImpl::Reload() {
  session_.Send(cdp::page::Reload{});
}

void BrowserImpl::ReloadIgnoreCache() {
  session_.Send(cdp::page::Reload{/*ignore_cache=*/true});
}

void BrowserImpl::StopLoad() {
  session_.Send(cdp::page::StopLoading{});
}

bool BrowserImpl::IsSame(CefRefPtr<CefBrowser> that) {
  return that && that->GetIdentifier() == id_;
}

bool BrowserImpl::HasDocument() {
  CefRefPtr<FrameImpl> main = frames_.main();
  return main && !main->GetURL().empty();
}

CefRefPtr<CefFrame> BrowserImpl::GetMainFrame() {
  return frames_.main().get();
}

CefRefPtr<CefFrame> BrowserImpl::GetFocusedFrame() {
  return GetMainFrame();
}

CefRefPtr<CefFrame> BrowserImpl::GetFrame(int64 identifier) {
  return frames_.FindByIdentifier(identifier).get();
}

CefRefPtr<CefFrame> BrowserImpl::GetFrame(const CefString& name) {
  return frames_.FindByName(name).get();
}

size_t BrowserImpl::GetFrameCount() {
  return frames_.Count();
}

void BrowserImpl::GetFrameIdentifiers(std::vector<int64>& identifiers) {
  identifiers = frames_.Identifiers();
}

void BrowserImpl::GetFrameNames(std::vector<CefString>& names) {
  names = frames_.Names();
}

// CefBrowserHost -----------------------------------------------------------

void BrowserImpl::CloseBrowser(bool force_close) {
  if (closed_)
    return;
  std::string target;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    target = target_id_;
  }
  if (!Engine::Get() || target.empty())
    return;
  if (force_close) {
    session_.SendToBrowser(cdp::target::CloseTarget{target});
  } else {
    // Runs the page's unload handlers, which may refuse.
    session_.Send(cdp::page::Close{});
  }
}

bool BrowserImpl::TryCloseBrowser() {
  if (closed_)
    return true;
  bool closing;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing = closing_;
  }
  if (!closing)
    CloseBrowser(false);
  return false;
}

void BrowserImpl::SetFocus(bool focus) {
  if (window_ && focus)
    ::SetFocus(window_->hwnd());
  input_.Focus(focus);
}

CefWindowHandle BrowserImpl::GetWindowHandle() {
  // A windowless browser has no window of its own; it is known by the one
  // the application shows it in (where its accessibility events go).
  if (window_info_.windowless_rendering_enabled)
    return window_info_.parent_window;
  return window_ ? window_->hwnd() : nullptr;
}

double BrowserImpl::GetZoomLevel() {
  return metrics_.zoom_level();
}

void BrowserImpl::SetZoomLevel(double zoom_level) {
  metrics_.SetZoomLevel(zoom_level);
}

void BrowserImpl::RunFileDialog(FileDialogMode mode,
                                const CefString& title,
                                const CefString& default_file_path,
                                const std::vector<CefString>& accept_filters,
                                int selected_accept_filter,
                                CefRefPtr<CefRunFileDialogCallback> callback) {
  std::wstring wide_title = title.ToWString();
  std::wstring path = default_file_path.ToWString();
  std::vector<std::wstring> filters;
  for (const CefString& filter : accept_filters)
    filters.push_back(filter.ToWString());
  CefRefPtr<BrowserImpl> self(this);
  // The dialog is modal on the UI thread, and its answer arrives there.
  PostTo(TID_UI, [self, mode, wide_title, path, filters, selected_accept_filter,
                  callback] {
    HWND owner =
        self->window_ ? GetAncestor(self->window_->hwnd(), GA_ROOT) : nullptr;
    FileDialogResult result = RunFileDialogModal(
        owner, mode, wide_title, path, filters, selected_accept_filter);
    if (!result.error.empty())
      LOG(ERROR) << "RunFileDialog: " << result.error;
    if (!callback)
      return;
    std::vector<CefString> paths;
    for (const std::wstring& p : result.paths)
      paths.push_back(p);
    callback->OnFileDialogDismissed(result.selected_filter, paths);
  });
}

void BrowserImpl::StartDownload(const CefString& url) {
  LOG(WARNING) << "StartDownload is not supported yet.";
}

void BrowserImpl::DownloadImage(const CefString& image_url,
                                bool is_favicon,
                                uint32 max_image_size,
                                bool bypass_cache,
                                CefRefPtr<CefDownloadImageCallback> callback) {
  engine::DownloadImage(this, image_url.ToString(), is_favicon, max_image_size,
                        bypass_cache, callback);
}

void BrowserImpl::Print() {
  // The headless browser has no printers and no print dialog; saying so
  // beats a print that silently goes nowhere.
  LOG(WARNING) << "Printing is not available: this browser engine has no "
                  "printers. Save the page as PDF instead.";
}

void BrowserImpl::PrintToPDF(const CefString& path,
                             const CefPdfPrintSettings& settings,
                             CefRefPtr<CefPdfPrintCallback> callback) {
  PrintBrowserToPdf(this, path.ToWString(), settings, callback);
}

void BrowserImpl::Find(int identifier,
                       const CefString& searchText,
                       bool forward,
                       bool matchCase,
                       bool findNext) {
  finder_.Find(identifier, searchText.ToString(), forward, matchCase, findNext);
}

void BrowserImpl::StopFinding(bool clearSelection) {
  finder_.Stop(clearSelection);
}

void BrowserImpl::ShowDevTools(const CefWindowInfo& windowInfo,
                               CefRefPtr<CefClient> client,
                               const CefBrowserSettings& settings,
                               const CefPoint& inspect_element_at) {
  CefRefPtr<BrowserImpl> self(this);
  if (!CefCurrentlyOn(TID_UI)) {
    PostUi([self, windowInfo, client, settings, inspect_element_at] {
      self->ShowDevTools(windowInfo, client, settings, inspect_element_at);
    });
    return;
  }
  if (closed_)
    return;
  if (devtools_) {
    if (CefRefPtr<CefBrowser> shown = devtools_->browser())
      shown->GetHost()->SetFocus(true);
    return;
  }
  DevToolsFrontEnd::Hooks hooks;
  // The DevTools browser is a popup of this one in the application's eyes,
  // handled by the client it names (this browser's when it names none).
  // Its page lives in the global context: the front end is Chromium's own
  // page, not the inspected page's.
  CefRefPtr<CefClient> devtools_client = client ? client : client_;
  hooks.open = [windowInfo, devtools_client, settings](
                   const std::string& url,
                   std::function<void()> on_closed) -> CefRefPtr<CefBrowser> {
    Engine* engine = Engine::Get();
    if (!engine)
      return nullptr;
    CefRefPtr<BrowserImpl> browser =
        new BrowserImpl(engine->NextBrowserId(), devtools_client, windowInfo,
                        settings, /*is_popup=*/true, nullptr);
    browser->set_close_observer(std::move(on_closed));
    engine->AddBrowser(browser);
    browser->Create(url);
    return browser.get();
  };
  // The front end's session is attached from within this page's own
  // session: the browser target then announces it to this page only, and
  // nothing that watches the browser's new pages mistakes it for one.
  hooks.attach = [self](std::function<void(const std::string&)> done) {
    PageAttachments::Get()->ExpectSecondSession(self->target_id());
    self->session_.Send(
        cdp::target::AttachToTarget{self->target_id()},
        [done](const cdp::Response<cdp::target::AttachToTargetResult>& r) {
          done(r.ok ? r.result.session_id : std::string());
        });
  };
  hooks.detach = [self](const std::string& session_id) {
    self->session_.Send(cdp::target::DetachFromTarget{session_id});
  };
  hooks.closed = [self] { self->devtools_ = nullptr; };
  devtools_ = new DevToolsFrontEnd(std::move(hooks));
  if (!devtools_->Start())
    devtools_ = nullptr;
}

void BrowserImpl::CloseDevTools() {
  CefRefPtr<BrowserImpl> self(this);
  if (!CefCurrentlyOn(TID_UI)) {
    PostUi([self] { self->CloseDevTools(); });
    return;
  }
  if (devtools_)
    devtools_->Close();
}

CefRefPtr<CefExtension> BrowserImpl::GetExtension() {
  // An extension's page, by its address; before the page has one, by the
  // address it was made for (the client asks as soon as it is created).
  CefRefPtr<FrameImpl> main = frames_.main();
  std::string url = main ? main->GetURL().ToString() : std::string();
  if (url.empty()) {
    std::lock_guard<std::mutex> lock(mutex_);
    url = first_url_;
  }
  return ExtensionImpl::ForUrl(url).get();
}

bool BrowserImpl::HasDevTools() {
  return devtools_ != nullptr;
}

int BrowserImpl::ExecuteDevToolsMethod(int message_id,
                                       const CefString& method,
                                       CefRefPtr<CefDictionaryValue> params) {
  if (method.empty() || closed_)
    return 0;
  int id = message_id ? message_id : g_next_devtools_message++;
  // The application names the method itself; it goes to the page as is.
  session_.SendApplicationCommand(method.ToString(), params);
  return id;
}

CefRefPtr<CefRegistration> BrowserImpl::AddDevToolsMessageObserver(
    CefRefPtr<CefDevToolsMessageObserver> observer) {
  return nullptr;
}

void BrowserImpl::GetNavigationEntries(
    CefRefPtr<CefNavigationEntryVisitor> visitor,
    bool current_only) {}

void BrowserImpl::SetMouseCursorChangeDisabled(bool disabled) {
  cursor_.set_disabled(disabled);
}

bool BrowserImpl::IsMouseCursorChangeDisabled() {
  return cursor_.disabled();
}

void BrowserImpl::ReplaceMisspelling(const CefString& word) {}
void BrowserImpl::AddWordToDictionary(const CefString& word) {}

bool BrowserImpl::IsWindowRenderingDisabled() {
  return window_info_.windowless_rendering_enabled != 0;
}

void BrowserImpl::WasResized() {
  offscreen_.WasResized();
}

IDropTarget* BrowserImpl::drop_target() {
  return window_ ? window_->drop_target() : nullptr;
}

int BrowserImpl::painted_frames() {
  return window_ ? window_->painted_frames() : 0;
}

void BrowserImpl::RequestSettledFrame() {
  screen_.RequestSettled();
}

void BrowserImpl::OnViewResized(int width, int height) {
  metrics_.OnViewResized(width, height);
}

void BrowserImpl::WasHidden(bool hidden) {
  offscreen_.WasHidden(hidden);
  input_.Focus(!hidden);
}

void BrowserImpl::NotifyScreenInfoChanged() {
  WasResized();
}

void BrowserImpl::Invalidate(PaintElementType type) {
  offscreen_.Invalidate(type);
}

void BrowserImpl::SendExternalBeginFrame() {
  offscreen_.SendExternalBeginFrame();
}

BrowserImpl::MousePress BrowserImpl::last_mouse_press() {
  return input_.last_press();
}

std::string BrowserImpl::target_id() {
  std::lock_guard<std::mutex> lock(mutex_);
  return target_id_;
}

void BrowserImpl::SendKeyEvent(const CefKeyEvent& event) {
  input_.SendKeyEvent(event);
}

void BrowserImpl::SendMouseClickEvent(const CefMouseEvent& event,
                                      MouseButtonType type,
                                      bool mouseUp,
                                      int clickCount) {
  input_.SendMouseClick(event, type, mouseUp, clickCount);
}

void BrowserImpl::SendMouseMoveEvent(const CefMouseEvent& event,
                                     bool mouseLeave) {
  input_.SendMouseMove(event, mouseLeave);
}

void BrowserImpl::SendMouseWheelEvent(const CefMouseEvent& event,
                                      int deltaX,
                                      int deltaY) {
  input_.SendMouseWheel(event, deltaX, deltaY);
}

void BrowserImpl::SendTouchEvent(const CefTouchEvent& event) {
  input_.SendTouch(event);
}

void BrowserImpl::SendFocusEvent(bool setFocus) {
  input_.Focus(setFocus);
}

void BrowserImpl::SendCaptureLostEvent() {
  input_.CaptureLost();
}
void BrowserImpl::NotifyMoveOrResizeStarted() {}

int BrowserImpl::GetWindowlessFrameRate() {
  return offscreen_.frame_rate();
}

void BrowserImpl::SetWindowlessFrameRate(int frame_rate) {
  offscreen_.SetFrameRate(frame_rate);
}

void BrowserImpl::ImeSetComposition(
    const CefString& text,
    const std::vector<CefCompositionUnderline>& underlines,
    const CefRange& replacement_range,
    const CefRange& selection_range) {
  input_.ime().Set(text, replacement_range, selection_range);
}

void BrowserImpl::ImeCommitText(const CefString& text,
                                const CefRange& replacement_range,
                                int relative_cursor_pos) {
  input_.ime().Commit(text);
}

void BrowserImpl::ImeFinishComposingText(bool keep_selection) {
  input_.ime().Finish();
}

void BrowserImpl::ImeCancelComposition() {
  input_.ime().Cancel();
}

void BrowserImpl::DragTargetDragEnter(CefRefPtr<CefDragData> drag_data,
                                      const CefMouseEvent& event,
                                      DragOperationsMask allowed_ops) {
  input_.BeginDrag(drag_data, event.x, event.y, allowed_ops,
                   cdp::input::ModifiersFromEventFlags(event.modifiers));
}
void BrowserImpl::DragTargetDragOver(const CefMouseEvent& event,
                                     DragOperationsMask allowed_ops) {
  input_.ContinueDrag("dragOver", event.x, event.y, allowed_ops,
                      cdp::input::ModifiersFromEventFlags(event.modifiers));
}
void BrowserImpl::DragTargetDragLeave() {
  input_.ContinueDrag("dragCancel", 0, 0, -1, 0);
}
void BrowserImpl::DragTargetDrop(const CefMouseEvent& event) {
  input_.ContinueDrag("drop", event.x, event.y, -1,
                      cdp::input::ModifiersFromEventFlags(event.modifiers));
}
void BrowserImpl::DragSourceEndedAt(int x, int y, DragOperationsMask op) {
  drag_source_.EndedAt(x, y, op);
}

void BrowserImpl::DragSourceSystemDragEnded() {
  drag_source_.SystemDragEnded();
}

CefRefPtr<CefNavigationEntry> BrowserImpl::GetVisibleNavigationEntry() {
  return nullptr;
}

void BrowserImpl::SetAccessibilityState(cef_state_t accessibility_state) {
  // The default leaves the browser as it is: off until asked for.
  if (accessibility_state == STATE_ENABLED)
    accessibility_.SetEnabled(true);
  else if (accessibility_state == STATE_DISABLED)
    accessibility_.SetEnabled(false);
}

void BrowserImpl::SetUpAccessibleWindow() {
  accessible_window_->page = accessibility_.page();
  // The state outlives the window (screen readers keep its objects), and
  // the window empties it when it goes, which ends this reference too.
  CefRefPtr<BrowserImpl> self(this);
  accessible_window_->click = [self](int x, int y) {
    CefMouseEvent event;
    event.x = x;
    event.y = y;
    self->SendMouseClickEvent(event, MBT_LEFT, false, 1);
    self->SendMouseClickEvent(event, MBT_LEFT, true, 1);
  };
  window_->SetAccessibility(accessible_window_, [self] {
    self->SetAccessibilityState(STATE_ENABLED);
  });
}

void BrowserImpl::SetAutoResizeEnabled(bool enabled,
                                       const CefSize& min_size,
                                       const CefSize& max_size) {
  SetAutoResize(page_hooks_, enabled, min_size, max_size);
}

void BrowserImpl::SetAudioMuted(bool mute) {
  std::lock_guard<std::mutex> lock(mutex_);
  audio_muted_ = mute;
}

bool BrowserImpl::IsAudioMuted() {
  std::lock_guard<std::mutex> lock(mutex_);
  return audio_muted_;
}

}  // namespace engine
