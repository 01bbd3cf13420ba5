/*
 * Routes every browser's downloads through one process-wide manager. Attach makes a per-process
 * staging folder under the temp path and tells the browser to save each download there, named by
 * its guid. It also subscribes to the browser-level begin and progress events. OnWillBegin records
 * a Download and asks the frame's download handler, on the UI thread, where the file goes;
 * Continue records that path, optionally through a save dialog. Once a file has both finished in
 * staging and got a path, FinishIfReady moves it into place, reports it and forgets it. The map
 * and the connection are touched only under mutex_.
 */
#include "engine/network/downloads_manager.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>

#include "cdp/browser.h"
#include "cdp/raw_channel.h"
#include "cdp/session.h"
#include "cdp/typed_connection.h"
#include "chromium/chromium_process.h"
#include "engine/browser/browser_impl.h"
#include "engine/engine.h"
#include "engine/network/url_mapping.h"
#include "engine/ui_task.h"
#include "engine/windows/browser_window_win.h"
#include "engine/windows/file_dialog_win.h"
#include "include/base/cef_logging.h"

namespace engine {

namespace {

// A fixed snapshot of one DownloadState: later progress never changes an item already handed out.
// IsValid is always true.
class DownloadItemImpl : public CefDownloadItem {
 public:
  explicit DownloadItemImpl(const DownloadState& state) : state_(state) {}

  bool IsValid() override { return true; }
  bool IsInProgress() override { return state_.in_progress; }
  bool IsComplete() override { return state_.complete; }
  bool IsCanceled() override { return state_.canceled; }
  int64 GetCurrentSpeed() override { return state_.speed; }
  // 100 once complete, and -1 while the total is unknown. Otherwise a whole percentage capped at
  // 100: 300 of 1200 bytes gives 25.
  int GetPercentComplete() override {
    if (state_.complete)
      return 100;
    if (state_.total_bytes <= 0)
      return -1;
    return static_cast<int>(
        std::min<int64>(100, state_.received_bytes * 100 / state_.total_bytes));
  }
  // An unknown total (-1) is reported as 0.
  int64 GetTotalBytes() override {
    return state_.total_bytes < 0 ? 0 : state_.total_bytes;
  }
  int64 GetReceivedBytes() override { return state_.received_bytes; }
  // Zero times read back as an empty CefTime.
  CefTime GetStartTime() override {
    return state_.start_time ? CefTime(state_.start_time) : CefTime();
  }
  CefTime GetEndTime() override {
    return state_.end_time ? CefTime(state_.end_time) : CefTime();
  }
  CefString GetFullPath() override { return state_.full_path; }
  uint32 GetId() override { return state_.id; }
  CefString GetURL() override { return state_.url; }
  // The original URL is reported as the same URL.
  CefString GetOriginalUrl() override { return state_.url; }
  CefString GetSuggestedFileName() override { return state_.suggested_name; }
  CefString GetContentDisposition() override { return CefString(); }
  CefString GetMimeType() override { return CefString(); }

 private:
  const DownloadState state_;
  IMPLEMENT_REFCOUNTING(DownloadItemImpl);
};

// Only the first Continue is forwarded; later calls are ignored.
class BeforeDownloadCallbackImpl : public CefBeforeDownloadCallback {
 public:
  explicit BeforeDownloadCallbackImpl(const std::string& guid) : guid_(guid) {}
  // A handler that lets the callback go unused declines the download.
  ~BeforeDownloadCallbackImpl() override {
    // used_ is set before forwarding, so a continued download is never cancelled here, even when
    // Continue found no entry left.
    if (!used_)
      DownloadsManager::Get()->Cancel(guid_);
  }
  void Continue(const CefString& path, bool show_dialog) override {
    if (used_.exchange(true))
      return;
    DownloadsManager::Get()->Continue(guid_, path.ToWString(), show_dialog);
  }

 private:
  const std::string guid_;
  std::atomic<bool> used_{false};
  IMPLEMENT_REFCOUNTING(BeforeDownloadCallbackImpl);
};

class DownloadItemCallbackImpl : public CefDownloadItemCallback {
 public:
  explicit DownloadItemCallbackImpl(const std::string& guid) : guid_(guid) {}
  // The browser reports the cancel back as a "canceled" progress event, and that event removes the
  // entry.
  void Cancel() override { DownloadsManager::Get()->Cancel(guid_); }
  // The browser's protocol cannot hold a download back once it runs.
  void Pause() override {
    LOG(WARNING) << "Downloads cannot be paused by this browser engine.";
  }
  void Resume() override {}

 private:
  const std::string guid_;
  IMPLEMENT_REFCOUNTING(DownloadItemCallbackImpl);
};

// Uses the user's Downloads folder, or the temp path when that is unavailable. Trailing separators
// are removed so that callers can append "\\" and a name.
std::wstring DownloadsFolder() {
  PWSTR folder = nullptr;
  std::wstring path;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &folder)))
    path = folder;
  CoTaskMemFree(folder);
  if (path.empty()) {
    wchar_t temp[MAX_PATH + 1] = {};
    // GetTempPathW returns the length it wrote, which is 0 on failure, leaving the path empty.
    path.assign(temp, GetTempPathW(MAX_PATH, temp));
  }
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/'))
    path.pop_back();
  return path;
}

// "C:\\a\\b.txt" gives "C:\\a". A path with no separator gives an empty string.
std::wstring FolderOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Returns the first engine browser that owns the frame, or null when none does or there is no
// engine.
CefRefPtr<BrowserImpl> BrowserOfFrame(const std::string& frame_id) {
  Engine* engine = Engine::Get();
  if (!engine)
    return nullptr;
  for (CefRefPtr<BrowserImpl>& browser : engine->Browsers()) {
    if (browser->FindFrameById(frame_id))
      return browser;
  }
  return nullptr;
}

}  // namespace

CefRefPtr<CefDownloadItem> MakeDownloadItem(const DownloadState& state) {
  return new DownloadItemImpl(state);
}

// Example: "../a:b?.txt. " loses "../", ':' and '?' become '_', and the trailing " " and "." go,
// giving "a_b_.txt". Characters below 32 are replaced too.
std::wstring SafeDownloadName(const std::string& suggested) {
  std::wstring name = CefString(suggested).ToWString();
  size_t slash = name.find_last_of(L"\\/");
  if (slash != std::wstring::npos)
    name = name.substr(slash + 1);
  std::wstring clean;
  for (wchar_t c : name) {
    if (c < 32 || wcschr(L"<>:\"|?*", c))
      clean += L'_';
    else
      clean += c;
  }
  // Windows drops trailing dots and spaces, and "." or ".." name no file.
  while (!clean.empty() && (clean.back() == L'.' || clean.back() == L' '))
    clean.pop_back();
  // For example "..." is trimmed to nothing and becomes "download".
  return clean.empty() ? L"download" : clean;
}

// A function-local static: one manager per process, built on first use.
DownloadsManager* DownloadsManager::Get() {
  static DownloadsManager manager;
  return &manager;
}

// The staging folder is "kovrel-downloads-<process id>" directly under the temp path, which
// already ends in a separator. A CreateDirectoryW failure, such as the folder already existing, is
// not checked. An empty host path stops Attach.
bool DownloadsManager::Attach(devtools::DevToolsConnection* connection,
                              std::string* error) {
  wchar_t temp[MAX_PATH + 1] = {};
  std::wstring dir(temp, GetTempPathW(MAX_PATH, temp));
  dir += L"kovrel-downloads-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(dir.c_str(), nullptr);
  std::string host_dir = chromium::ChromiumProcess::ToHostPath(dir);
  if (host_dir.empty()) {
    *error = "no folder for downloads";
    return false;
  }
  {
    // The handlers are registered before the browser is told to send downloads here.
    std::lock_guard<std::mutex> lock(mutex_);
    connection_ = connection;
    staging_dir_ = dir;
    staging_host_dir_ = host_dir;
    cdp::TypedConnection typed(connection);
    subscriptions_.push_back(typed.On<cdp::browser::DownloadWillBegin>(
        [this](const cdp::browser::DownloadWillBegin& e,
               const std::string& session) {
          // Only events without a session, which come from the browser target itself, are handled.
          if (session.empty())
            OnWillBegin(e);
        }));
    subscriptions_.push_back(typed.On<cdp::browser::DownloadProgress>(
        [this](const cdp::browser::DownloadProgress& e,
               const std::string& session) {
          if (session.empty())
            OnProgress(e);
        }));
  }
  // Attach reports a refusal to its caller, so it waits for the answer.
  cdp::Response<cdp::Empty> r =
      cdp::TypedConnection(connection)
          .SendSync(
              cdp::browser::SetDownloadBehavior{"allowAndName", host_dir, true},
              10000);
  // The browser's own error message is passed up to the caller.
  if (!r.ok) {
    *error = r.error_message;
    return false;
  }
  return true;
}

// The same staging folder and guid naming for another browser context. Gives nullopt before Attach
// or after Detach.
std::optional<cdp::browser::SetDownloadBehavior> DownloadsManager::BehaviorFor(
    const std::string& browser_context_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!connection_)
    return std::nullopt;
  return cdp::browser::SetDownloadBehavior{"allowAndName", staging_host_dir_,
                                           true, browser_context_id};
}

// Clearing downloads_ drops the browser and handler references. Callbacks the application still
// holds then find no entry and do nothing, except for Cancel, which does nothing once the
// connection is gone.
void DownloadsManager::Detach() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (connection_) {
    for (int id : subscriptions_)
      connection_->RemoveEventHandler(id);
  }
  subscriptions_.clear();
  connection_ = nullptr;
  downloads_.clear();
}

// With no browser owning the frame, or no client or handler, the download is cancelled.
void DownloadsManager::OnWillBegin(const cdp::browser::DownloadWillBegin& e) {
  const std::string& guid = e.guid;
  CefRefPtr<BrowserImpl> browser = BrowserOfFrame(e.frame_id);
  CefRefPtr<CefClient> client = browser ? browser->GetClient() : nullptr;
  CefRefPtr<CefDownloadHandler> handler =
      client ? client->GetDownloadHandler() : nullptr;
  if (!handler) {
    // Nobody to say where the file goes: it is not downloaded at all.
    Cancel(guid);
    return;
  }
  auto download = std::make_unique<Download>();
  download->guid = guid;
  download->browser = browser;
  download->handler = handler;
  download->state.url = ToAppUrl(e.url);
  download->state.suggested_name = e.suggested_filename;
  download->state.start_time = time(nullptr);
  // Start point for the first speed sample.
  download->last_tick = GetTickCount64();
  DownloadState state;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Ids start at 1 and are handed out under the lock. The snapshot is copied out while the lock
    // is still held.
    download->state.id = next_id_++;
    state = download->state;
    downloads_[guid] = std::move(download);
  }
  CefRefPtr<CefBeforeDownloadCallback> callback =
      new BeforeDownloadCallbackImpl(guid);
  // The handler runs on the UI thread with a snapshot, never with the live entry.
  PostTo(TID_UI, [browser, handler, state, callback] {
    handler->OnBeforeDownload(browser.get(), MakeDownloadItem(state),
                              state.suggested_name, callback);
  });
}

// The lock is held throughout, including the file move in FinishIfReady.
void DownloadsManager::OnProgress(const cdp::browser::DownloadProgress& e) {
  const std::string& guid = e.guid;
  const std::string& progress = e.state;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = downloads_.find(guid);
  if (it == downloads_.end())
    return;
  Download* download = it->second.get();
  DownloadState& state = download->state;
  double total = e.total_bytes;
  // A total of 0 or less from the browser is stored as unknown (-1).
  state.total_bytes = total > 0 ? static_cast<int64>(total) : -1;
  state.received_bytes = static_cast<int64>(e.received_bytes);
  uint64_t now = GetTickCount64();
  // Speed is refreshed at most every 250 ms. For example, 500000 more bytes over 500 ms gives
  // 500000 * 1000 / 500 = 1000000 bytes per second.
  if (now > download->last_tick + 250) {
    state.speed = (state.received_bytes - download->last_received) * 1000 /
                  static_cast<int64>(now - download->last_tick);
    download->last_tick = now;
    download->last_received = state.received_bytes;
  }
  // The file is complete but stays in staging. If no path is chosen yet, the entry stays and the
  // apply step in Continue finishes it.
  if (progress == "completed") {
    download->finished_in_staging = true;
    // An unknown total takes the received count.
    if (state.total_bytes < 0)
      state.total_bytes = state.received_bytes;
    if (FinishIfReady(download))
      downloads_.erase(it);
    return;
  }
  if (progress == "canceled") {
    state.in_progress = false;
    state.canceled = true;
    state.end_time = time(nullptr);
    // The handler hears of the cancel only once a path was chosen. The entry is erased either way.
    if (download->path_chosen)
      Report(*download);
    downloads_.erase(it);
    return;
  }
  // Ordinary progress goes to the handler only after a path is chosen.
  if (download->path_chosen)
    Report(*download);
}

// Needs both flags set. Once they are, it returns true whether or not the move worked, and the
// caller then erases the entry.
bool DownloadsManager::FinishIfReady(Download* download) {
  if (!download->finished_in_staging || !download->path_chosen)
    return false;
  DownloadState& state = download->state;
  std::wstring staged =
      staging_dir_ + L"\\" + CefString(download->guid).ToWString();
  state.in_progress = false;
  state.end_time = time(nullptr);
  // The move replaces an existing file at the target and may copy across volumes.
  if (MoveFileExW(staged.c_str(), state.full_path.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
    state.complete = true;
    // Once complete, the received count never reads below the total.
    state.received_bytes = std::max(state.received_bytes, state.total_bytes);
  } else {
    LOG(ERROR) << "The download could not be saved as "
               << CefString(state.full_path).ToString() << " (error "
               << GetLastError() << ")";
    // A failed move ends as canceled, and the staged copy is deleted.
    state.canceled = true;
    DeleteFileW(staged.c_str());
  }
  Report(*download);
  return true;
}

// Copies everything under the caller's lock. Each report hands out a fresh item callback bound to
// the guid.
void DownloadsManager::Report(const Download& download) {
  CefRefPtr<BrowserImpl> browser = download.browser;
  CefRefPtr<CefDownloadHandler> handler = download.handler;
  DownloadState state = download.state;
  CefRefPtr<CefDownloadItemCallback> callback =
      new DownloadItemCallbackImpl(download.guid);
  PostTo(TID_UI, [browser, handler, state, callback] {
    handler->OnDownloadUpdated(browser.get(), MakeDownloadItem(state),
                               callback);
  });
}

void DownloadsManager::Continue(const std::string& guid,
                                const std::wstring& path,
                                bool show_dialog) {
  std::wstring chosen;
  CefRefPtr<BrowserImpl> browser;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = downloads_.find(guid);
    if (it == downloads_.end())
      return;
    browser = it->second->browser;
    // An empty path means the Downloads folder plus the cleaned name, for example
    // "<Downloads>\\report.pdf" for "report.pdf".
    chosen = path.empty()
                 ? DownloadsFolder() + L"\\" +
                       SafeDownloadName(it->second->state.suggested_name)
                 : path;
  }
  // Looks the guid up again under the lock, because the download may have been cancelled and
  // erased meanwhile, for example while the dialog was open.
  auto apply = [this, guid](const std::wstring& target) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = downloads_.find(guid);
    if (it == downloads_.end())
      return;
    Download* download = it->second.get();
    download->path_chosen = true;
    download->state.full_path = target;
    std::wstring folder = FolderOf(target);
    // Creates missing parent folders. The result is not checked; a folder that cannot be made
    // makes the later move fail, and the download ends canceled.
    if (!folder.empty())
      SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (FinishIfReady(download))
      downloads_.erase(it);
    else
      Report(*download);
  };
  if (!show_dialog) {
    // Without a dialog the path is applied on the calling thread.
    apply(chosen);
    return;
  }
  // The save dialog is modal on the UI thread, like the application's own.
  RunOn(TID_UI, [this, guid, chosen, browser, apply] {
    HWND owner = nullptr;
    if (CefWindowHandle window = browser->GetWindowHandle())
      owner = GetAncestor(window, GA_ROOT);
    FileDialogResult result =
        RunFileDialogModal(owner, FILE_DIALOG_SAVE, L"Save As", chosen, {}, 0);
    if (!result.error.empty())
      LOG(ERROR) << "The save dialog could not be shown: " << result.error;
    // A dismissed or failed dialog cancels the download.
    if (result.paths.empty()) {
      Cancel(guid);
      return;
    }
    apply(result.paths[0]);
  });
}

// The connection is read under the lock and the command is sent outside it. When detached, nothing
// is sent.
void DownloadsManager::Cancel(const std::string& guid) {
  devtools::DevToolsConnection* connection;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    connection = connection_;
  }
  if (!connection)
    return;
  cdp::ConnectionChannel channel(connection);
  // A throwaway session over a channel on this stack frame, used only for this one send.
  cdp::Session browser_target([&channel] { return &channel; });
  browser_target.SendToBrowser(cdp::browser::CancelDownload{guid});
}

}  // namespace engine
