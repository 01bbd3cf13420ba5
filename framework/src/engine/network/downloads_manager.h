// Downloads of every browser: the browser process saves each file under a
// private staging folder, the application's download handler chooses where
// it goes, and the finished file is moved there.

#ifndef KOVREL_FRAMEWORK_ENGINE_DOWNLOADS_MANAGER_H_
#define KOVREL_FRAMEWORK_ENGINE_DOWNLOADS_MANAGER_H_

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cdp/browser.h"
#include "devtools/devtools_connection.h"
#include "include/cef_download_handler.h"
#include "include/cef_download_item.h"

namespace engine {

class BrowserImpl;

// What a download item reports at one moment.
struct DownloadState {
  uint32 id = 0;
  std::string url;
  std::string suggested_name;
  std::wstring full_path;  // empty until chosen
  int64 total_bytes = -1;  // -1 while unknown
  int64 received_bytes = 0;
  int64 speed = 0;  // bytes per second
  time_t start_time = 0;
  time_t end_time = 0;
  bool in_progress = true;
  bool complete = false;
  bool canceled = false;
};

// A snapshot handed to the download handler.
CefRefPtr<CefDownloadItem> MakeDownloadItem(const DownloadState& state);

// The name a download gets in a folder: |suggested| without any folder part
// or character Windows forbids, "download" when nothing is left.
std::wstring SafeDownloadName(const std::string& suggested);

class DownloadsManager {
 public:
  static DownloadsManager* Get();

  // Starts receiving downloads on |connection|; false with |error| set when
  // the browser refuses.
  bool Attach(devtools::DevToolsConnection* connection, std::string* error);
  // Forgets every download; files still in staging are left to the
  // browser's profile clean-up.
  void Detach();

  // The command that brings the downloads of the browser context
  // |browser_context_id| here too; none when detached.
  std::optional<cdp::browser::SetDownloadBehavior> BehaviorFor(
      const std::string& browser_context_id);

  // Called by the callbacks handed to the application.
  void Continue(const std::string& guid,
                const std::wstring& path,
                bool show_dialog);
  void Cancel(const std::string& guid);

 private:
  struct Download {
    std::string guid;
    CefRefPtr<BrowserImpl> browser;
    CefRefPtr<CefDownloadHandler> handler;
    DownloadState state;
    bool path_chosen = false;
    bool finished_in_staging = false;
    uint64_t last_tick = 0;
    int64 last_received = 0;
  };

  void OnWillBegin(const cdp::browser::DownloadWillBegin& event);
  void OnProgress(const cdp::browser::DownloadProgress& event);
  // With the lock held: moves a finished file into place if its path is
  // known; returns true when |download| is done with.
  bool FinishIfReady(Download* download);
  // Posts OnDownloadUpdated with the current state.
  void Report(const Download& download);

  std::mutex mutex_;
  devtools::DevToolsConnection* connection_ = nullptr;
  std::vector<int> subscriptions_;
  std::wstring staging_dir_;
  std::string staging_host_dir_;
  uint32 next_id_ = 1;
  std::map<std::string, std::unique_ptr<Download>> downloads_;  // by guid
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_DOWNLOADS_MANAGER_H_
