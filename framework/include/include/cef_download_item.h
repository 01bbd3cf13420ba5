// One download, as last reported, and the callbacks that steer it.

#ifndef CEF_INCLUDE_CEF_DOWNLOAD_ITEM_H_
#define CEF_INCLUDE_CEF_DOWNLOAD_ITEM_H_

#include "include/cef_base.h"
#include "include/internal/cef_time.h"

class CefDownloadItem : public virtual CefBaseRefCounted {
 public:
  virtual bool IsValid() = 0;
  virtual bool IsInProgress() = 0;
  // The whole file has been written to GetFullPath.
  virtual bool IsComplete() = 0;
  virtual bool IsCanceled() = 0;
  // Bytes per second.
  virtual int64 GetCurrentSpeed() = 0;
  // -1 while the size is unknown.
  virtual int GetPercentComplete() = 0;
  virtual int64 GetTotalBytes() = 0;
  virtual int64 GetReceivedBytes() = 0;
  virtual CefTime GetStartTime() = 0;
  virtual CefTime GetEndTime() = 0;
  // Where the file is written; empty until a path has been chosen.
  virtual CefString GetFullPath() = 0;
  // Unique within the session.
  virtual uint32 GetId() = 0;
  virtual CefString GetURL() = 0;
  virtual CefString GetOriginalUrl() = 0;
  virtual CefString GetSuggestedFileName() = 0;
  virtual CefString GetContentDisposition() = 0;
  virtual CefString GetMimeType() = 0;
};

// Chooses where a download goes. Usable on any thread; only the first call
// has an effect. Releasing it without a call cancels the download.
class CefBeforeDownloadCallback : public virtual CefBaseRefCounted {
 public:
  // |download_path| is the full path, or empty for the default. With
  // |show_dialog| the user confirms or changes it in a save dialog first.
  virtual void Continue(const CefString& download_path, bool show_dialog) = 0;
};

// Controls a download in progress. Usable on any thread.
class CefDownloadItemCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Cancel() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
};

#endif  // CEF_INCLUDE_CEF_DOWNLOAD_ITEM_H_
