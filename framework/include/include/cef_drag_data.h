// What is being dragged: a link, a fragment of a page, or files.

#ifndef CEF_INCLUDE_CEF_DRAG_DATA_H_
#define CEF_INCLUDE_CEF_DRAG_DATA_H_

#include <vector>

#include "include/cef_base.h"

class CefDragData : public virtual CefBaseRefCounted {
 public:
  // An empty, writable drag data object.
  static CefRefPtr<CefDragData> Create();

  // A writable copy.
  virtual CefRefPtr<CefDragData> Clone() = 0;
  // Drag data the framework hands out is read-only; setters then do nothing.
  virtual bool IsReadOnly() = 0;

  virtual bool IsLink() = 0;
  // Selected text or markup of a page.
  virtual bool IsFragment() = 0;
  virtual bool IsFile() = 0;

  virtual CefString GetLinkURL() = 0;
  virtual CefString GetLinkTitle() = 0;
  virtual CefString GetLinkMetadata() = 0;
  virtual CefString GetFragmentText() = 0;
  virtual CefString GetFragmentHtml() = 0;
  virtual CefString GetFragmentBaseURL() = 0;
  // Name of the file being dragged out of a page.
  virtual CefString GetFileName() = 0;
  // Files dragged in; false when there are none.
  virtual bool GetFileNames(std::vector<CefString>& names) = 0;

  // Setting a link URL or fragment text makes the data a link or fragment.
  virtual void SetLinkURL(const CefString& url) = 0;
  virtual void SetLinkTitle(const CefString& title) = 0;
  virtual void SetLinkMetadata(const CefString& data) = 0;
  virtual void SetFragmentText(const CefString& text) = 0;
  virtual void SetFragmentHtml(const CefString& html) = 0;
  virtual void SetFragmentBaseURL(const CefString& base_url) = 0;
  virtual void ResetFileContents() = 0;
  // |display_name| may be empty.
  virtual void AddFile(const CefString& path,
                       const CefString& display_name) = 0;
};

#endif  // CEF_INCLUDE_CEF_DRAG_DATA_H_
