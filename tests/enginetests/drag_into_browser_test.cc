// Dragging from another application into a windowed browser: the drag
// handler sees what comes and may refuse it; what it lets in reaches the
// page's drop handler.

#include <windows.h>

#include <ole2.h>
#include <shlobj.h>

#include <future>
#include <string>
#include <vector>

#include "engine/browser/browser_impl.h"
#include "engine_session.h"
#include "gtest/gtest.h"
#include "host_shell.h"
#include "include/cef_drag_data.h"
#include "include/cef_drag_handler.h"
#include "include/cef_task.h"

namespace enginetest {
namespace {

// Returns a movable global block holding a copy of size bytes, the form an HGLOBAL medium needs;
// whoever receives the medium frees it.
HGLOBAL GlobalCopy(const void* data, size_t size) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  memcpy(GlobalLock(memory), data, size);
  GlobalUnlock(memory);
  return memory;
}

// What another application offers: text, a link and/or files.
class FakeDataObject : public IDataObject {
 public:
  // Only non-empty fields are offered; GetData rejects a format whose field is empty.
  std::wstring text_;
  std::wstring url_;
  std::vector<std::wstring> files_;

  // Only IUnknown and IDataObject are answered; for any other interface out is set to null and
  // E_NOINTERFACE is returned.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDataObject) {
      *out = static_cast<IDataObject*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format,
                                    STGMEDIUM* medium) override {
    // The URL format is registered by name once, on the first call, and reused after that.
    static const CLIPFORMAT kUrl = static_cast<CLIPFORMAT>(
        RegisterClipboardFormatW(L"UniformResourceLocatorW"));
    // Only global-memory media are supplied, so a request for any other medium fails with
    // DV_E_TYMED before the format is looked at.
    if (!(format->tymed & TYMED_HGLOBAL))
      return DV_E_TYMED;
    HGLOBAL memory = nullptr;
    if (format->cfFormat == CF_UNICODETEXT && !text_.empty()) {
      // The length includes the terminating null, so "hello drop" (10 characters) copies 22 bytes.
      memory = GlobalCopy(text_.c_str(), (text_.size() + 1) * sizeof(wchar_t));
    } else if (format->cfFormat == kUrl && !url_.empty()) {
      memory = GlobalCopy(url_.c_str(), (url_.size() + 1) * sizeof(wchar_t));
    } else if (format->cfFormat == CF_HDROP && !files_.empty()) {
      // CF_HDROP is a DROPFILES header followed, at offset pFiles, by wide file names that each
      // end in a null, with one more null ending the list; for the single file C:\a.txt the list
      // is C:\a.txt, a null, then a second null.
      std::wstring list;
      for (const std::wstring& file : files_)
        list += file + L'\0';
      list += L'\0';
      std::string block(sizeof(DROPFILES), '\0');
      DROPFILES* header = reinterpret_cast<DROPFILES*>(&block[0]);
      header->pFiles = sizeof(DROPFILES);
      header->fWide = TRUE;
      block.append(reinterpret_cast<const char*>(list.data()),
                   list.size() * sizeof(wchar_t));
      memory = GlobalCopy(block.data(), block.size());
    } else {
      // Formats not offered, or offered with an empty field, give DV_E_FORMATETC; this is how a
      // text-only object shows it has no link or files.
      return DV_E_FORMATETC;
    }
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    // With no release object, the receiver frees hGlobal itself when it releases the medium.
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  // The rest of IDataObject is not used by these tests and reports E_NOTIMPL.
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*,
                                                  FORMATETC*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*,
                                    DWORD,
                                    IAdviseSink*,
                                    DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
    return E_NOTIMPL;
  }

 private:
  // Release only decrements this count, so each object lives exactly as long as its stack scope in
  // the test.
  ULONG references_ = 1;
};

// Refuses, like the application does, drags that allow linking but carry
// no page fragment.
class DragClient : public RecordingClient, public CefDragHandler {
 public:
  CefRefPtr<CefDragHandler> GetDragHandler() override { return this; }
  bool OnDragEnter(CefRefPtr<CefBrowser> browser,
                   CefRefPtr<CefDragData> data,
                   DragOperationsMask mask) override {
    std::vector<CefString> files;
    data->GetFileNames(files);
    std::string names;
    for (const CefString& file : files)
      names += " " + file.ToString();
    // A drag that allows linking but carries no page fragment is refused, so a bare URL offered
    // for copy or link is turned away, while text (a fragment) or files dragged without the link
    // bit go in.
    bool refuse = (mask & DRAG_OPERATION_LINK) && !data->IsFragment();
    // The line lists the mask, the read-only state and each kind of data present in a fixed order,
    // so tests can compare it whole.
    Record("OnDragEnter mask=" + std::to_string(mask) +
           (data->IsReadOnly() ? " read-only" : " writable") +
           (data->IsFragment()
                ? " fragment=" + data->GetFragmentText().ToString()
                : "") +
           (data->IsLink() ? " link=" + data->GetLinkURL().ToString() : "") +
           (data->IsFile() ? " files:" + names : "") +
           (refuse ? " refused" : " let in"));
    // Returning true cancels the drag; the refused test expects both the enter and the drop to
    // answer DROPEFFECT_NONE.
    return refuse;
  }
};

// The drop zone covers the browser's 400x300 area from the top-left, so the point 50,50 falls
// inside it; cancelling dragover permits the drop, and the drop sets the title to "dropped ", the
// plain text, a bar, and the comma-separated file names.
const char kPage[] =
    "<html><body style='margin:0'>"
    "<div id=zone style='position:absolute;left:0;top:0;width:400px;"
    "height:300px' ondragover='event.preventDefault()' "
    "ondrop='event.preventDefault(); document.title = \"dropped \" + "
    "event.dataTransfer.getData(\"text/plain\") + \"|\" + "
    "Array.from(event.dataTransfer.files).map(f => f.name).join(\",\")'>"
    "</div></body></html>";

class DragIntoBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureFrameworkRunning());
    SetTestPage("/drop.html", "text/html", kPage);
    parent_ = CreateParentWindow(500, 400);
    ASSERT_TRUE(parent_);
    client_ = new DragClient();
    CefWindowInfo info;
    // The browser is a 400x300 child at the parent's origin, matching the drop zone.
    info.SetAsChild(parent_, RECT{0, 0, 400, 300});
    browser_ =
        CreateTestBrowser(client_, "kovrel://test.page/drop.html", &info);
    ASSERT_TRUE(browser_);
    ASSERT_NE("", client_->WaitFor("OnLoadingStateChange done"));
    // Drops are fed to the browser window's own IDropTarget directly instead of through a
    // mouse-driven drag.
    target_ = static_cast<engine::BrowserImpl*>(browser_.get())->drop_target();
    ASSERT_TRUE(target_) << "the browser window takes no drops";
  }
  void TearDown() override {
    // Cleared before closing so the fixture holds no browser reference past OnBeforeClose.
    browser_ = nullptr;
    CloseTestBrowser(client_);
    HWND parent = parent_;
    // The parent was created on the UI thread, and Win32 only lets the creating thread destroy a
    // window.
    OnUi<bool>([parent] { return DestroyWindow(parent) != 0; });
  }

  // Drags |object| in, over and drops it at 50, 50 of the browser; returns
  // the effects the browser answered to the enter and the drop.
  std::pair<DWORD, DWORD> DragAndDrop(FakeDataObject* object, DWORD allowed) {
    HWND child = browser_->GetHost()->GetWindowHandle();
    IDropTarget* target = target_;
    // The whole sequence runs on the UI thread, and each step gets its own copy of allowed as its
    // in/out effect, so the DragOver answer, which is discarded, cannot narrow what the drop is
    // offered.
    return OnUi<std::pair<DWORD, DWORD>>([=] {
      POINT point = {50, 50};
      // The point 50,50 in the browser's client area is turned into screen coordinates, which
      // IDropTarget takes.
      ClientToScreen(child, &point);
      POINTL at = {point.x, point.y};
      DWORD entered = allowed;
      target->DragEnter(object, MK_LBUTTON, at, &entered);
      DWORD over = allowed;
      target->DragOver(MK_LBUTTON, at, &over);
      DWORD dropped = allowed;
      target->Drop(object, 0, at, &dropped);
      return std::make_pair(entered, dropped);
    });
  }

  HWND parent_ = nullptr;
  CefRefPtr<DragClient> client_;
  CefRefPtr<CefBrowser> browser_;
  IDropTarget* target_ = nullptr;
};

TEST_F(DragIntoBrowserTest, TextLetInReachesThePage) {
  FakeDataObject text;
  text.text_ = L"hello drop";
  // Text is a fragment, so the link bit does not get it refused, and the browser answers copy to
  // both the enter and the drop.
  auto effects = DragAndDrop(&text, DROPEFFECT_COPY | DROPEFFECT_LINK);
  EXPECT_EQ("OnDragEnter mask=" +
                std::to_string(DRAG_OPERATION_COPY | DRAG_OPERATION_LINK) +
                " read-only fragment=hello drop let in",
            client_->WaitFor("OnDragEnter"));
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), effects.first);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), effects.second);
  EXPECT_NE("", client_->WaitFor("OnTitleChange dropped hello drop|"));
}

TEST_F(DragIntoBrowserTest, ARefusedDragNeverReachesThePage) {
  FakeDataObject link;
  link.url_ = L"https://example.com/";
  auto effects = DragAndDrop(&link, DROPEFFECT_COPY | DROPEFFECT_LINK);
  EXPECT_EQ("OnDragEnter mask=" +
                std::to_string(DRAG_OPERATION_COPY | DRAG_OPERATION_LINK) +
                " read-only link=https://example.com/ refused",
            client_->WaitFor("OnDragEnter"));
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effects.first);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effects.second);
  // The page is asked something afterwards; the drop would have been
  // handled before the answer.
  EXPECT_EQ("", Evaluate(browser_, "document.title"));
  EXPECT_FALSE(client_->Has("OnTitleChange dropped"));
}

TEST_F(DragIntoBrowserTest, FilesArriveAsTheHostsFiles) {
  // The host makes a temporary directory with report.txt inside and prints its path with no
  // newline; the assertion requires that path to start with /tmp/.
  const std::string dir = RunOnHost(
      "d=$(mktemp -d) && echo data > \"$d/report.txt\" && "
      "printf %s \"$d\"");
  ASSERT_EQ(0u, dir.find("/tmp/"));
  const std::wstring file = HostPathForWindows(dir + "/report.txt");
  FakeDataObject files;
  files.files_ = {file};
  // Without the link bit the file drag is let in; the page gets no text, only the file's base
  // name, so the title becomes "dropped |report.txt".
  auto effects = DragAndDrop(&files, DROPEFFECT_COPY | DROPEFFECT_MOVE);
  EXPECT_EQ("OnDragEnter mask=" +
                std::to_string(DRAG_OPERATION_COPY | DRAG_OPERATION_MOVE) +
                " read-only files: " + CefString(file).ToString() + " let in",
            client_->WaitFor("OnDragEnter"));
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), effects.first);
  EXPECT_NE("", client_->WaitFor("OnTitleChange dropped |report.txt"));
  RunOnHost("rm -rf -- '" + dir + "'");
}

}  // namespace
}  // namespace enginetest
