/*
 * Implements the drag data object handed to the application as a mutex-guarded set of link,
 * fragment and file fields. The string getters and setters go through Get and Set with a pointer
 * to a Data member, and the setters and file changes do nothing once read_only_ is set.
 * FreezeDragData takes an object made by CefDragData::Create and returns a read-only copy, while
 * Clone returns a writable one.
 */
#include "features/drag_data.h"

#include <mutex>
#include <vector>

namespace {

class DragDataImpl : public CefDragData {
 public:
  DragDataImpl() {}

  // A read-only copy of this one.
  CefRefPtr<CefDragData> Frozen() {
    // Only this object's lock is taken, since nothing else can hold the new copy yet; read_only_
    // is set before the copy is returned.
    CefRefPtr<DragDataImpl> copy = new DragDataImpl();
    std::lock_guard<std::mutex> lock(lock_);
    copy->data_ = data_;
    copy->read_only_ = true;
    return copy.get();
  }

  // The copy made here is writable even when this object is frozen.
  CefRefPtr<CefDragData> Clone() override {
    std::lock_guard<std::mutex> lock(lock_);
    DragDataImpl* copy = new DragDataImpl();
    copy->data_ = data_;
    return copy;
  }

  bool IsReadOnly() override { return read_only_; }

  bool IsLink() override { return !Get(&Data::link_url).empty(); }
  bool IsFragment() override { return !Get(&Data::fragment_text).empty(); }
  // A file is present when either the single file name or the list is set.
  bool IsFile() override {
    std::lock_guard<std::mutex> lock(lock_);
    return !data_.file_names.empty() || !data_.file_name.empty();
  }

  CefString GetLinkURL() override { return Get(&Data::link_url); }
  CefString GetLinkTitle() override { return Get(&Data::link_title); }
  CefString GetLinkMetadata() override { return Get(&Data::link_metadata); }
  CefString GetFragmentText() override { return Get(&Data::fragment_text); }
  CefString GetFragmentHtml() override { return Get(&Data::fragment_html); }
  CefString GetFragmentBaseURL() override {
    return Get(&Data::fragment_base_url);
  }
  CefString GetFileName() override { return Get(&Data::file_name); }

  bool GetFileNames(std::vector<CefString>& names) override {
    std::lock_guard<std::mutex> lock(lock_);
    names = data_.file_names;
    return !names.empty();
  }

  void SetLinkURL(const CefString& url) override { Set(&Data::link_url, url); }
  void SetLinkTitle(const CefString& title) override {
    Set(&Data::link_title, title);
  }
  void SetLinkMetadata(const CefString& data) override {
    Set(&Data::link_metadata, data);
  }
  void SetFragmentText(const CefString& text) override {
    Set(&Data::fragment_text, text);
  }
  void SetFragmentHtml(const CefString& html) override {
    Set(&Data::fragment_html, html);
  }
  void SetFragmentBaseURL(const CefString& base_url) override {
    Set(&Data::fragment_base_url, base_url);
  }

  void ResetFileContents() override {
    std::lock_guard<std::mutex> lock(lock_);
    if (read_only_)
      return;
    data_.file_names.clear();
    data_.file_name.clear();
  }

  // Only |path| is appended to the list; file_name is left as it is.
  void AddFile(const CefString& path, const CefString& display_name) override {
    std::lock_guard<std::mutex> lock(lock_);
    if (read_only_)
      return;
    data_.file_names.push_back(path);
  }

 private:
  struct Data {
    CefString link_url;
    CefString link_title;
    CefString link_metadata;
    CefString fragment_text;
    CefString fragment_html;
    CefString fragment_base_url;
    CefString file_name;
    std::vector<CefString> file_names;
  };

  // A pointer to a Data member lets every string field share one locked getter; the value returned
  // is a copy taken under the lock.
  CefString Get(CefString Data::*field) {
    std::lock_guard<std::mutex> lock(lock_);
    return data_.*field;
  }
  void Set(CefString Data::*field, const CefString& value) {
    std::lock_guard<std::mutex> lock(lock_);
    if (!read_only_)
      data_.*field = value;
  }

  std::mutex lock_;
  Data data_;
  // Set once, before the object is handed out.
  bool read_only_ = false;

  IMPLEMENT_REFCOUNTING(DragDataImpl);
};

}  // namespace

// static
CefRefPtr<CefDragData> CefDragData::Create() {
  return new DragDataImpl();
}

namespace features {

CefRefPtr<CefDragData> FreezeDragData(CefRefPtr<CefDragData> data) {
  // The static_cast requires |data| to be a DragDataImpl, which holds for objects made by
  // CefDragData::Create.
  return static_cast<DragDataImpl*>(data.get())->Frozen();
}

}  // namespace features
