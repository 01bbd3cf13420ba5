/*
 * Hosts an off-screen browser in a borderless child window. It creates the window and then the
 * browser, relays the browser's geometry, paint, cursor, drag, IME and accessibility callbacks,
 * and routes Win32 messages to the input translator, IME handler, drop target and accessibility
 * mirror. Public calls made off the UI thread repost themselves there. Create comes first;
 * OnAfterCreated then attaches the browser to a lazily chosen render handler and shows the window,
 * and OnBeforeClose detaches everything and calls Destroy. Once the owner detaches, a
 * self-reference keeps the object alive until the browser closes.
 */
#include "tests/kovrel/browser/osr_window_win.h"

#include <imm.h>

#include "include/base/cef_bind.h"
#include "include/base/cef_logging.h"
#include "include/wrapper/cef_closure_task.h"
#include "tests/kovrel/browser/main_message_loop.h"
#include "tests/kovrel/browser/osr_accessibility_mirror_win.h"
#include "tests/kovrel/browser/osr_accessible_win.h"
#include "tests/kovrel/browser/osr_ax_node_win.h"
#include "tests/kovrel/browser/osr_client_handler.h"
#include "tests/kovrel/browser/osr_cursor_win.h"
#include "tests/kovrel/browser/osr_d3d11_render_handler_win.h"
#include "tests/kovrel/browser/osr_dragdrop_win.h"
#include "tests/kovrel/browser/osr_geometry.h"
#include "tests/kovrel/browser/osr_gl_render_handler_win.h"
#include "tests/kovrel/browser/osr_ime_handler_win.h"
#include "tests/kovrel/resources/resource.h"
#include "tests/shared/browser/util_win.h"

namespace client {

namespace {

const wchar_t kOsrWindowClass[] = L"Client_OsrWindow";

bool HasNoActivate(HWND hwnd) {
  return (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE) != 0;
}

}  // namespace

// device_scale_factor_ starts at 0, meaning "not told yet"; scale() reads that as 1.
OsrWindowWin::OsrWindowWin(OsrWindowOwner* owner,
                           const OsrRendererSettings& settings)
    : owner_(owner),
      settings_(settings),
      hwnd_(nullptr),
      client_rect_(),
      device_scale_factor_(0),
      drop_target_(nullptr),
      current_drag_op_(DRAG_OPERATION_NONE),
      accessibility_root_(nullptr),
      hidden_(false) {
  DCHECK(owner_);
}

OsrWindowWin::~OsrWindowWin() {
  CEF_REQUIRE_UI_THREAD();
  // The close sequence normally got here first.
  DCHECK(!hwnd_ && !render_handler_);
}

void OsrWindowWin::CreateBrowser(HWND parent_hwnd,
                                 const RECT& rect,
                                 CefRefPtr<CefClient> handler,
                                 const CefBrowserSettings& settings,
                                 CefRefPtr<CefDictionaryValue> extra_info,
                                 CefRefPtr<CefRequestContext> request_context,
                                 const std::string& startup_url) {
  // This can be called from any thread. Off the UI thread it reposts itself with copies of every
  // argument and returns.
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(&OsrWindowWin::CreateBrowser, this,
                                   parent_hwnd, rect, handler, settings,
                                   extra_info, request_context, startup_url));
    return;
  }

  // The window must exist first, because the browser is created windowless against hwnd_.
  Create(parent_hwnd, rect);

  CefWindowInfo window_info;
  window_info.SetAsWindowless(hwnd_);
  // A parent that never takes activation passes that on to the browser's own windows.
  if (HasNoActivate(parent_hwnd))
    window_info.ex_style |= WS_EX_NOACTIVATE;
  window_info.shared_texture_enabled = settings_.shared_texture_enabled;
  window_info.external_begin_frame_enabled =
      settings_.external_begin_frame_enabled;

  // The browser arrives through OnAfterCreated; a refusal is logged by the
  // framework and leaves the window showing its background.
  if (!CefBrowserHost::CreateBrowser(window_info, handler, startup_url,
                                     settings, extra_info, request_context)) {
    LOG(ERROR) << "The off-screen browser for " << startup_url
               << " could not be created.";
    return;
  }
  // Marks a browser as on its way. KeepUntilBrowserCloses and OnBeforeClose read this flag.
  browser_pending_ = true;
}

void OsrWindowWin::ShowPopup(HWND parent_hwnd,
                             int x,
                             int y,
                             size_t width,
                             size_t height) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(&OsrWindowWin::ShowPopup, this, parent_hwnd,
                                   x, y, width, height));
    return;
  }

  // Only for a browser that already exists: the popup gets its own native window around it.
  DCHECK(browser_.get());

  const RECT rect = {x, y, x + static_cast<int>(width),
                     y + static_cast<int>(height)};
  Create(parent_hwnd, rect);

  EnsureRenderHandler();
  // Attaching the existing browser lets the handler start its begin-frame timer when external
  // begin-frames are on.
  render_handler_->AttachBrowser(browser_);

  // WasResized makes the browser ask GetViewRect again for the new window's size.
  if (browser_)
    browser_->GetHost()->WasResized();
  Show();
}

void OsrWindowWin::Show() {
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(&OsrWindowWin::Show, this));
    return;
  }
  if (!browser_)
    return;

  if (hwnd_ && !IsWindowVisible(hwnd_))
    ShowWindow(hwnd_, SW_SHOW);
  // hidden_ keeps WasHidden calls paired: each Hide sends true once and the next Show sends false
  // once.
  if (hidden_) {
    browser_->GetHost()->WasHidden(false);
    hidden_ = false;
  }
  browser_->GetHost()->SendFocusEvent(true);
}

void OsrWindowWin::Hide() {
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(&OsrWindowWin::Hide, this));
    return;
  }
  if (!browser_)
    return;

  // Focus goes before the hide, the reverse of Show's order.
  browser_->GetHost()->SendFocusEvent(false);
  if (!hidden_) {
    // No frames while hidden: the framework stops painting.
    browser_->GetHost()->WasHidden(true);
    hidden_ = true;
  }
}

void OsrWindowWin::SetBounds(int x, int y, size_t width, size_t height) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(&OsrWindowWin::SetBounds, this, x, y, width,
                                   height));
    return;
  }
  if (hwnd_) {
    // WM_SIZE tells the browser.
    SetWindowPos(hwnd_, nullptr, x, y, static_cast<int>(width),
                 static_cast<int>(height), SWP_NOZORDER);
  }
}

void OsrWindowWin::SetFocus() {
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(&OsrWindowWin::SetFocus, this));
    return;
  }
  if (hwnd_)
    ::SetFocus(hwnd_);
}

void OsrWindowWin::SetDeviceScaleFactor(float device_scale_factor) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(&OsrWindowWin::SetDeviceScaleFactor, this,
                                   device_scale_factor));
    return;
  }
  // An unchanged factor is ignored, so the browser is not made to lay out again for nothing.
  if (device_scale_factor == device_scale_factor_)
    return;

  device_scale_factor_ = device_scale_factor;
  // The translator gets scale(), so a zero or negative factor reaches it as 1.
  if (input_)
    input_->set_device_scale_factor(scale());
  if (browser_) {
    // The browser re-reads GetScreenInfo for the new factor and GetViewRect for the new logical
    // size.
    browser_->GetHost()->NotifyScreenInfoChanged();
    browser_->GetHost()->WasResized();
  }
}

void OsrWindowWin::Create(HWND parent_hwnd, const RECT& rect) {
  CEF_REQUIRE_UI_THREAD();
  // Create runs once per object on the UI thread, before any render handler exists; a second call
  // trips the debug check.
  DCHECK(!hwnd_ && !render_handler_);
  DCHECK(parent_hwnd);

  HINSTANCE instance = GetModuleHandleW(nullptr);
  MainContext* context = MainContext::Get();
  const cef_color_t background_color =
      context ? context->GetBackgroundColor() : 0;
  // Only the first call in the process registers the class with its brush. Later calls delete the
  // brush they were given.
  RegisterOsrClass(instance,
                   CreateSolidBrush(RGB(CefColorGetR(background_color),
                                        CefColorGetG(background_color),
                                        CefColorGetB(background_color))));

  const DWORD ex_style = HasNoActivate(parent_hwnd) ? WS_EX_NOACTIVATE : 0;
  // No border: the page is drawn to the window's edges, as a windowed
  // browser's is; a frame would also make the client area smaller than
  // |rect|.
  hwnd_ = CreateWindowExW(
      ex_style, kOsrWindowClass, nullptr,
      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect.left,
      rect.top, rect.right - rect.left, rect.bottom - rect.top, parent_hwnd,
      nullptr, instance, nullptr);
  CHECK(hwnd_);

  // What the window really got, not what was asked: the view must match
  // the pixels the renderer can fill.
  GetClientRect(hwnd_, &client_rect_);
  // From here on OsrWndProc can find this object. Messages sent before this point get only
  // DefWindowProcW.
  SetUserDataPtr(hwnd_, this);
  accessibility_root_ = nullptr;

  // The translator holds a raw pointer to the platform, so the platform is created first and, in
  // Destroy, reset after the translator.
  input_platform_ = std::make_unique<Win32OsrInputPlatform>(hwnd_);
  input_ = std::make_unique<OsrInputTranslator>(input_platform_.get());
  input_->set_device_scale_factor(scale());

  ime_handler_ = std::make_unique<OsrImeHandlerWin>(hwnd_);

  // Drops need OLE on this thread; a thread already in the multi-threaded
  // COM model cannot have it and the window then takes no drops.
  if (SUCCEEDED(OleInitialize(nullptr))) {
    drop_target_ = OsrDropTarget::Create(this, hwnd_);
    // A failed registration undoes the drop target and OLE. A non-null drop_target_ therefore
    // means both are in place, which Destroy relies on when it undoes them.
    if (FAILED(RegisterDragDrop(hwnd_, drop_target_))) {
      LOG(WARNING) << "The off-screen window takes no drops: "
                      "RegisterDragDrop failed.";
      drop_target_->Release();
      drop_target_ = nullptr;
      OleUninitialize();
    }
  }

  if (context && context->TouchEventsEnabled())
    RegisterTouchWindow(hwnd_, 0);

  // The owner is told on the main message loop's thread, which may differ from the UI thread.
  NotifyNativeWindowCreated(hwnd_);
}

void OsrWindowWin::Destroy() {
  CEF_REQUIRE_UI_THREAD();
  DCHECK(!browser_);

  // Must run after the browser is gone. The render handler goes before the window it draws into.
  // The input objects go after it, because DestroyWindow's last messages, such as
  // WM_CAPTURECHANGED, still reach OnCaptureLost and the translator.
  if (drop_target_) {
    RevokeDragDrop(hwnd_);
    drop_target_->Release();
    drop_target_ = nullptr;
    OleUninitialize();
  }
  render_handler_.reset();

  if (hwnd_) {
    // WM_NCDESTROY clears |hwnd_|.
    DestroyWindow(hwnd_);
  }
  ime_handler_.reset();
  input_.reset();
  input_platform_.reset();
  // Cleared here as well, for the case where the window was already gone and WM_NCDESTROY did not
  // run on this path.
  hwnd_ = nullptr;
}

void OsrWindowWin::NotifyNativeWindowCreated(HWND hwnd) {
  MainMessageLoop* loop = MainMessageLoop::Get();
  // Reposts itself to the main message loop when called on another thread. A detached owner is not
  // told.
  if (loop && !loop->RunsTasksOnCurrentThread()) {
    loop->PostClosure(
        base::Bind(&OsrWindowWin::NotifyNativeWindowCreated, this, hwnd));
    return;
  }
  if (owner_)
    owner_->OnNativeWindowCreated(hwnd);
}

void OsrWindowWin::DetachOwner() {
  // The owner no longer calls in after this. Whether to keep the object alive is decided on the UI
  // thread, where browser_pending_ is read.
  owner_ = nullptr;
  orphaned_ = true;
  CefPostTask(TID_UI, base::Bind(&OsrWindowWin::KeepUntilBrowserCloses, this));
}

void OsrWindowWin::KeepUntilBrowserCloses() {
  CEF_REQUIRE_UI_THREAD();
  // The client handler calls this object until the browser has closed, so
  // it must outlive the owner that held it.
  if (browser_pending_)
    keep_alive_ = this;
}

// static
void OsrWindowWin::DropReference(scoped_refptr<OsrWindowWin> window) {}

void OsrWindowWin::EnsureRenderHandler() {
  CEF_REQUIRE_UI_THREAD();
  // The renderer is chosen once. Direct3D 11 is used when shared textures are on and it
  // initialises at the client size; OpenGL is used otherwise.
  if (render_handler_)
    return;

  if (settings_.shared_texture_enabled) {
    auto d3d11 = std::make_unique<OsrD3d11RenderHandler>(settings_, hwnd_);
    if (d3d11->Initialize(browser_, client_rect_.right - client_rect_.left,
                          client_rect_.bottom - client_rect_.top)) {
      // On success the method returns early, skipping the AttachBrowser at the end.
      render_handler_ = std::move(d3d11);
      LOG(INFO) << "Off-screen window " << hwnd_
                << " paints through Direct3D 11.";
      return;
    }
    // The reason is in the log entry before this one.
    LOG(ERROR) << "Failed to initialize D3D11 rendering.";
  }
  render_handler_ = std::make_unique<OsrGlRenderHandler>(settings_, hwnd_);
  LOG(INFO) << "Off-screen window " << hwnd_ << " paints through OpenGL.";
  render_handler_->AttachBrowser(browser_);
}

float OsrWindowWin::scale() const {
  // Until the root window tells the factor (or when it told one out of
  // range) the window is taken as unscaled; a zero would divide by zero.
  return device_scale_factor_ > 0 ? device_scale_factor_ : 1.0f;
}

CefBrowserHost* OsrWindowWin::host() const {
  // Null before OnAfterCreated and after OnBeforeClose.
  return browser_ ? browser_->GetHost().get() : nullptr;
}

void OsrWindowWin::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();
  DCHECK(!browser_);
  browser_ = browser;

  // orphaned_ is set only by DetachOwner.
  if (orphaned_) {
    // The browser window went while this browser was on its way: nothing
    // would show it or ever close it. The close sequence then tears down
    // what is left of the window.
    browser->GetHost()->CloseBrowser(true);
    return;
  }

  if (hwnd_) {
    EnsureRenderHandler();
    render_handler_->AttachBrowser(browser);
    // Later, so that the framework has finished making its objects.
    CefPostTask(TID_UI, base::Bind(&OsrWindowWin::Show, this));
  }
}

void OsrWindowWin::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();

  CefRefPtr<CefClient> client = browser->GetHost()->GetClient();
  if (client) {
    // The client is treated as an OsrClientHandler, and this window is detached from it before the
    // teardown below.
    static_cast<OsrClientHandler*>(client.get())->DetachRenderDelegate();
  }

  // Cleared before Destroy, which requires it to be null.
  browser_ = nullptr;
  // The mirror holds the browser; objects screen readers still hold are
  // cut off from their nodes.
  accessibility_root_ = nullptr;
  accessibility_handler_.reset();
  if (render_handler_)
    render_handler_->AttachBrowser(nullptr);
  Destroy();

  // Cleared before the self-reference goes, so a later KeepUntilBrowserCloses holds nothing.
  browser_pending_ = false;
  if (keep_alive_) {
    // Let go once the framework is done with this call.
    CefPostTask(TID_UI, base::Bind(&OsrWindowWin::DropReference, keep_alive_));
    keep_alive_ = nullptr;
  }
}

bool OsrWindowWin::GetRootScreenRect(CefRefPtr<CefBrowser> browser,
                                     CefRect& rect) {
  CEF_REQUIRE_UI_THREAD();
  // Returning false leaves the root window rectangle to the framework.
  return false;
}

void OsrWindowWin::GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) {
  CEF_REQUIRE_UI_THREAD();

  rect.x = rect.y = 0;
  // Converts the client size from device to logical pixels; 1920 pixels at scale 1.5 gives 1280. A
  // zero size is raised to 1, so an empty window still reports a 1 by 1 view.
  rect.width = ToLogicalPixels(client_rect_.right - client_rect_.left, scale());
  if (rect.width == 0)
    rect.width = 1;
  rect.height =
      ToLogicalPixels(client_rect_.bottom - client_rect_.top, scale());
  if (rect.height == 0)
    rect.height = 1;
}

bool OsrWindowWin::GetScreenPoint(CefRefPtr<CefBrowser> browser,
                                  int viewX,
                                  int viewY,
                                  int& screenX,
                                  int& screenY) {
  CEF_REQUIRE_UI_THREAD();
  // Once the window is gone, the framework gets false and no point.
  if (!::IsWindow(hwnd_))
    return false;

  // View points are logical. At scale 2 the view point (10, 20) becomes client (20, 40) before the
  // screen offset is added.
  POINT screen_pt = {ToDevicePixels(viewX, scale()),
                     ToDevicePixels(viewY, scale())};
  ClientToScreen(hwnd_, &screen_pt);
  screenX = screen_pt.x;
  screenY = screen_pt.y;
  return true;
}

bool OsrWindowWin::GetScreenInfo(CefRefPtr<CefBrowser> browser,
                                 CefScreenInfo& screen_info) {
  CEF_REQUIRE_UI_THREAD();
  if (!::IsWindow(hwnd_))
    return false;

  CefRect view_rect;
  GetViewRect(browser, view_rect);
  screen_info.device_scale_factor = scale();
  // The view stands for the whole screen: popups are kept inside it.
  screen_info.rect = view_rect;
  screen_info.available_rect = view_rect;
  return true;
}

void OsrWindowWin::OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) {
  CEF_REQUIRE_UI_THREAD();
  if (render_handler_)
    render_handler_->OnPopupShow(browser, show);
}

void OsrWindowWin::OnPopupSize(CefRefPtr<CefBrowser> browser,
                               const CefRect& rect) {
  CEF_REQUIRE_UI_THREAD();
  if (render_handler_) {
    // Popup rectangles arrive in logical pixels, but the renderer works in device pixels, as
    // IsOverPopup does.
    render_handler_->OnPopupSize(browser, ToDevicePixels(rect, scale()));
  }
}

void OsrWindowWin::OnPaint(CefRefPtr<CefBrowser> browser,
                           CefRenderHandler::PaintElementType type,
                           const CefRenderHandler::RectList& dirtyRects,
                           const void* buffer,
                           int width,
                           int height) {
  CEF_REQUIRE_UI_THREAD();
  // Frames that arrive after the window is gone are dropped. Otherwise the first frame creates the
  // render handler if there is none yet.
  if (!hwnd_)
    return;
  EnsureRenderHandler();
  render_handler_->OnPaint(browser, type, dirtyRects, buffer, width, height);
}

void OsrWindowWin::OnAcceleratedPaint(
    CefRefPtr<CefBrowser> browser,
    CefRenderHandler::PaintElementType type,
    const CefRenderHandler::RectList& dirtyRects,
    void* share_handle) {
  CEF_REQUIRE_UI_THREAD();
  if (!hwnd_)
    return;
  EnsureRenderHandler();
  render_handler_->OnAcceleratedPaint(browser, type, dirtyRects, share_handle);
}

void OsrWindowWin::OnCursorChange(CefRefPtr<CefBrowser> browser,
                                  CefCursorHandle cursor,
                                  CefRenderHandler::CursorType type,
                                  const CefCursorInfo& custom_cursor_info) {
  CEF_REQUIRE_UI_THREAD();
  if (!::IsWindow(hwnd_))
    return;

  // A framework that names the cursor without a handle still gets its
  // cursor; a null handle would hide the pointer altogether.
  if (!cursor && type != CT_NONE)
    cursor = CursorForType(type);

  // Setting the class cursor as well stops the default WM_SETCURSOR handling from putting the
  // arrow back on the next move.
  SetClassLongPtrW(hwnd_, GCLP_HCURSOR,
                   static_cast<LONG_PTR>(reinterpret_cast<INT_PTR>(cursor)));
  SetCursor(cursor);
}

bool OsrWindowWin::StartDragging(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefDragData> drag_data,
    CefRenderHandler::DragOperationsMask allowed_ops,
    int x,
    int y) {
  CEF_REQUIRE_UI_THREAD();
  // Without a drop target, the drag is refused with false.
  if (!drop_target_)
    return false;

  current_drag_op_ = DRAG_OPERATION_NONE;
  // Keeps this window alive through the modal drag loop, which may see the
  // browser close.
  scoped_refptr<OsrWindowWin> keep(this);
  // Blocks in the modal drag loop until the drop or cancel. current_drag_op_ is reset before and
  // after, so an operation left by UpdateDragCursor does not carry into the next drag.
  CefBrowserHost::DragOperationsMask result =
      drop_target_->StartDragging(browser, drag_data, allowed_ops, x, y);
  current_drag_op_ = DRAG_OPERATION_NONE;

  // The end point is the cursor position when the loop returned, in logical client coordinates. If
  // the window went during the loop, the point stays in screen coordinates.
  POINT point = {};
  GetCursorPos(&point);
  if (hwnd_)
    ScreenToClient(hwnd_, &point);
  browser->GetHost()->DragSourceEndedAt(ToLogicalPixels(point.x, scale()),
                                        ToLogicalPixels(point.y, scale()),
                                        result);
  browser->GetHost()->DragSourceSystemDragEnded();
  return true;
}

void OsrWindowWin::UpdateDragCursor(CefRefPtr<CefBrowser> browser,
                                    CefRenderHandler::DragOperation operation) {
  CEF_REQUIRE_UI_THREAD();
  current_drag_op_ = operation;
}

void OsrWindowWin::OnImeCompositionRangeChanged(
    CefRefPtr<CefBrowser> browser,
    const CefRange& selection_range,
    const CefRenderHandler::RectList& character_bounds) {
  CEF_REQUIRE_UI_THREAD();
  if (!ime_handler_)
    return;
  std::vector<CefRect> device_bounds;
  for (const CefRect& bound : character_bounds)
    device_bounds.push_back(ToDevicePixels(bound, scale()));
  ime_handler_->SetCompositionBounds(selection_range, device_bounds);
}

CefBrowserHost::DragOperationsMask OsrWindowWin::HandleDragEnter(
    CefRefPtr<CefDragData> drag_data,
    CefMouseEvent ev,
    CefBrowserHost::DragOperationsMask effect) {
  // Drag-enter also sends a drag-over so the page reports an operation at once. The value returned
  // is whatever UpdateDragCursor last stored.
  if (browser_) {
    ev = ToLogicalPixels(ev, scale());
    browser_->GetHost()->DragTargetDragEnter(drag_data, ev, effect);
    browser_->GetHost()->DragTargetDragOver(ev, effect);
  }
  return current_drag_op_;
}

CefBrowserHost::DragOperationsMask OsrWindowWin::HandleDragOver(
    CefMouseEvent ev,
    CefBrowserHost::DragOperationsMask effect) {
  if (browser_) {
    ev = ToLogicalPixels(ev, scale());
    browser_->GetHost()->DragTargetDragOver(ev, effect);
  }
  return current_drag_op_;
}

void OsrWindowWin::HandleDragLeave() {
  if (browser_)
    browser_->GetHost()->DragTargetDragLeave();
}

CefBrowserHost::DragOperationsMask OsrWindowWin::HandleDrop(
    CefMouseEvent ev,
    CefBrowserHost::DragOperationsMask effect) {
  // The drop is preceded by a last drag-over at the drop point.
  if (browser_) {
    ev = ToLogicalPixels(ev, scale());
    browser_->GetHost()->DragTargetDragOver(ev, effect);
    browser_->GetHost()->DragTargetDrop(ev);
  }
  return current_drag_op_;
}

void OsrWindowWin::OnIMESetContext(UINT message, WPARAM wParam, LPARAM lParam) {
  // The page draws the composition itself; the input method still shows
  // its candidate list.
  lParam &= ~ISC_SHOWUICOMPOSITIONWINDOW;
  DefWindowProcW(hwnd_, message, wParam, lParam);
  if (ime_handler_)
    ime_handler_->PlaceCandidateWindow();
}

void OsrWindowWin::OnIMEStartComposition() {
  if (ime_handler_) {
    ime_handler_->PlaceCandidateWindow();
    ime_handler_->ClearComposition();
  }
}

void OsrWindowWin::OnIMEComposition(UINT message,
                                    WPARAM wParam,
                                    LPARAM lParam) {
  if (!browser_ || !ime_handler_)
    return;
  CefBrowserHost* host = browser_->GetHost().get();
  // 0xFFFFFFFF in both ends: no range.
  const CefRange no_range(-1, -1);

  CefString text;
  // A result string is committed first, and the composition is cleared. The same message may also
  // carry a new composition, which is handled next.
  if (ime_handler_->ReadResultText(lParam, text)) {
    host->ImeCommitText(text, no_range, 0);
    ime_handler_->ClearComposition();
  }

  std::vector<CefCompositionUnderline> underlines;
  int composition_start = 0;
  if (ime_handler_->ReadComposition(lParam, text, underlines,
                                    composition_start)) {
    // The caret stands in the composition; a range over the rest of it
    // would have the page draw the composition selected, not underlined.
    host->ImeSetComposition(text, underlines, no_range,
                            CefRange(composition_start, composition_start));
    ime_handler_->SetCursorIndex(composition_start - 1);
  } else {
    // A message with no composition cancels the one on the page.
    OnIMECancelCompositionEvent();
  }
}

void OsrWindowWin::OnIMECancelCompositionEvent() {
  if (browser_ && ime_handler_) {
    browser_->GetHost()->ImeCancelComposition();
    ime_handler_->ClearComposition();
  }
}

void OsrWindowWin::OnAccessibilityTreeChange(CefRefPtr<CefValue> value) {
  CEF_REQUIRE_UI_THREAD();
  // The first tree creates the mirror and later trees update it. The root's accessible object is
  // looked up again each time, because a new tree may have a new root.
  if (accessibility_handler_)
    accessibility_handler_->UpdateTree(value);
  else
    accessibility_handler_ = std::make_unique<AxTreeMirror>(value, browser_);
  AxNode* root = accessibility_handler_->RootNode();
  accessibility_root_ = root ? root->AccessibleObject(nullptr) : nullptr;
}

void OsrWindowWin::OnAccessibilityLocationChange(CefRefPtr<CefValue> value) {
  CEF_REQUIRE_UI_THREAD();
  if (accessibility_handler_)
    accessibility_handler_->UpdateLocations(value);
}

LRESULT OsrWindowWin::OnGetObject(WPARAM wParam, LPARAM lParam) {
  // Only the client object request is answered from the mirror. Any other request, and a request
  // made before a tree exists, falls to the default handling.
  if (static_cast<LONG>(lParam) == static_cast<LONG>(OBJID_CLIENT)) {
    if (accessibility_root_)
      return LresultFromObject(kAxIidIAccessible, wParam, accessibility_root_);
    // The framework sends trees only once asked to.
    if (browser_)
      browser_->GetHost()->SetAccessibilityState(STATE_ENABLED);
  }
  return DefWindowProcW(hwnd_, WM_GETOBJECT, wParam, lParam);
}

// static
void OsrWindowWin::RegisterOsrClass(HINSTANCE hInstance,
                                    HBRUSH background_brush) {
  // The class and its brush last for the whole process.
  static bool class_registered = false;
  if (class_registered) {
    DeleteObject(background_brush);
    return;
  }
  class_registered = true;

  WNDCLASSEXW wcex = {};
  wcex.cbSize = sizeof(wcex);
  // CS_OWNDC gives each window its own device context, kept for the window's whole lifetime.
  wcex.style = CS_OWNDC;
  wcex.lpfnWndProc = OsrWndProc;
  wcex.hInstance = hInstance;
  wcex.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wcex.hbrBackground = background_brush;
  wcex.lpszClassName = kOsrWindowClass;
  wcex.hIconSm = LoadIconW(hInstance, MAKEINTRESOURCEW(IDI_SMALL));
  RegisterClassExW(&wcex);
}

// static
LRESULT CALLBACK OsrWindowWin::OsrWndProc(HWND hWnd,
                                          UINT message,
                                          WPARAM wParam,
                                          LPARAM lParam) {
  CEF_REQUIRE_UI_THREAD();

  // Messages that arrive before SetUserDataPtr in Create, or after WM_NCDESTROY, find no object
  // and get the default handling.
  OsrWindowWin* self = GetUserDataPtr<OsrWindowWin*>(hWnd);
  if (!self)
    return DefWindowProcW(hWnd, message, wParam, lParam);

  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_MOUSELEAVE:
    case WM_MOUSEWHEEL:
      self->input_->OnMouseEvent(message, wParam, lParam, self->host(),
                                 self->render_handler_.get());
      break;

    case WM_SIZE:
      self->OnSize();
      break;

    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      self->OnFocus(message == WM_SETFOCUS);
      break;

    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      self->OnCaptureLost();
      break;

    case WM_SYSCHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      self->input_->OnKeyEvent(message, wParam, lParam, self->host());
      break;

    case WM_TOUCH:
      // A handled touch returns 0. A refused one falls through to DefWindowProcW, which then deals
      // with the handle.
      if (self->input_->OnTouchEvent(wParam, lParam, self->host()))
        return 0;
      break;

    case WM_IME_SETCONTEXT:
      self->OnIMESetContext(message, wParam, lParam);
      return 0;

    case WM_IME_STARTCOMPOSITION:
      self->OnIMEStartComposition();
      return 0;

    case WM_IME_COMPOSITION:
      self->OnIMEComposition(message, wParam, lParam);
      return 0;

    case WM_IME_ENDCOMPOSITION:
      self->OnIMECancelCompositionEvent();
      // Let the input method window close.
      break;

    case WM_PAINT:
      self->OnPaintMessage();
      return 0;

    case WM_ERASEBKGND:
      // Returning 0 skips the erase. Breaking to DefWindowProcW erases with the class brush, and
      // that happens only while there is no browser.
      if (self->OnEraseBkgnd())
        break;
      // The renderer paints every pixel.
      return 0;

    case WM_GETOBJECT:
      return self->OnGetObject(wParam, lParam);

    case WM_NCDESTROY:
      // The window's last message. The object is unlinked before the default processing, so
      // nothing later reaches it.
      SetUserDataPtr(hWnd, nullptr);
      self->hwnd_ = nullptr;
      break;
  }

  return DefWindowProcW(hWnd, message, wParam, lParam);
}

void OsrWindowWin::OnSize() {
  // The stored client rectangle feeds GetViewRect, which WasResized makes the browser call again.
  GetClientRect(hwnd_, &client_rect_);
  if (browser_)
    browser_->GetHost()->WasResized();
}

void OsrWindowWin::OnFocus(bool setFocus) {
  if (browser_)
    browser_->GetHost()->SendFocusEvent(setFocus);
}

void OsrWindowWin::OnCaptureLost() {
  // A tilting drag keeps going without capture.
  if (input_->IsMouseRotating())
    return;
  if (browser_)
    browser_->GetHost()->SendCaptureLostEvent();
}

void OsrWindowWin::OnPaintMessage() {
  // The renderer draws on its own schedule; here the window only asks for
  // a fresh frame of what was uncovered.
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint validate the update region, so WM_PAINT does not keep coming back.
  BeginPaint(hwnd_, &ps);
  EndPaint(hwnd_, &ps);
  if (browser_)
    browser_->GetHost()->Invalidate(PET_VIEW);
  // The texture still holds the last frame: show it again even when the
  // page has nothing new to paint.
  if (render_handler_)
    render_handler_->RequestFrame();
}

bool OsrWindowWin::OnEraseBkgnd() {
  // Erase only while there is no browser to paint.
  return !browser_;
}

}  // namespace client
