/*
 * Covers the OLE drag-and-drop layer: converting between DROPEFFECT bits and drag-operation masks,
 * the OsrDataObject and OsrFormatEnumerator objects, building a data object from page drag data
 * and reading drag data back out, the drop source's answers, and the drop target relaying OLE
 * calls to a DropTargetEvents sink. Helpers build HGLOBAL media (raw bytes, wide text, a CF_HDROP
 * list) that data objects are created over, and DataObject holds a reference for one scope. OLE is
 * initialised in SetUp and uninitialised in TearDown around every test.
 */
#include "tests/kovrel/browser/osr_dragdrop_win.h"

#include <shlobj.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace client {
namespace {

// Content aspect, all pages (lindex -1), and HGLOBAL storage unless another is given.
FORMATETC Format(CLIPFORMAT format, DWORD tymed = TYMED_HGLOBAL) {
  FORMATETC entry = {format, nullptr, DVASPECT_CONTENT, -1, tymed};
  return entry;
}

// Copies |size| bytes into a new moveable global block; pUnkForRelease stays null, so whoever ends
// up holding the medium frees it.
STGMEDIUM Global(const void* data, size_t size) {
  STGMEDIUM medium = {};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, size);
  memcpy(GlobalLock(medium.hGlobal), data, size);
  GlobalUnlock(medium.hGlobal);
  return medium;
}

STGMEDIUM WideGlobal(const std::wstring& text) {
  // The size includes the terminating wide NUL, so the block reads back as a C string.
  return Global(text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

// A CF_HDROP block naming |paths|.
STGMEDIUM DropFiles(const std::vector<std::wstring>& paths) {
  // Each path ends in a NUL and one more NUL ends the list, so {"two"} becomes two, NUL, NUL.
  // pFiles places the list right after the header, and fWide marks it as UTF-16.
  std::wstring list;
  for (const std::wstring& path : paths)
    list += path + L'\0';
  list += L'\0';
  std::vector<char> block(sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
  DROPFILES* header = reinterpret_cast<DROPFILES*>(block.data());
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  memcpy(block.data() + sizeof(DROPFILES), list.data(),
         list.size() * sizeof(wchar_t));
  return Global(block.data(), block.size());
}

// An object over |formats| and |media|, released at the end of the scope.
struct DataObject {
  DataObject(const std::vector<FORMATETC>& formats,
             const std::vector<STGMEDIUM>& media)
      : object(OsrDataObject::Create(formats, media)) {
    // The wrapper takes its own reference and drops it in the destructor, so the object lives for
    // the wrapper's scope.
    object->AddRef();
  }
  ~DataObject() { object->Release(); }
  OsrDataObject* object;
};

std::wstring ReadWide(IDataObject* object, CLIPFORMAT format) {
  FORMATETC wanted = Format(format);
  STGMEDIUM medium = {};
  if (object->GetData(&wanted, &medium) != S_OK)
    return L"<none>";
  std::wstring text(static_cast<const wchar_t*>(GlobalLock(medium.hGlobal)));
  GlobalUnlock(medium.hGlobal);
  ReleaseStgMedium(&medium);
  return text;
}

class OsrDragDropTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
  void TearDown() override { OleUninitialize(); }
};

TEST_F(OsrDragDropTest, OperationsAndEffectsMapCopyLinkMoveOnly) {
  // Only copy, link and move have counterparts: scroll maps to nothing, and generic and delete
  // have no drop effect, so MOVE | GENERIC | DELETE gives just DROPEFFECT_MOVE.
  EXPECT_EQ(DRAG_OPERATION_COPY | DRAG_OPERATION_LINK | DRAG_OPERATION_MOVE,
            ToDragOperations(DROPEFFECT_COPY | DROPEFFECT_LINK |
                             DROPEFFECT_MOVE | DROPEFFECT_SCROLL));
  EXPECT_EQ(DRAG_OPERATION_NONE, ToDragOperations(DROPEFFECT_SCROLL));
  EXPECT_EQ(DWORD(DROPEFFECT_MOVE),
            ToDropEffects(static_cast<CefBrowserHost::DragOperationsMask>(
                DRAG_OPERATION_MOVE | DRAG_OPERATION_GENERIC |
                DRAG_OPERATION_DELETE)));
  EXPECT_EQ(DWORD(DROPEFFECT_COPY | DROPEFFECT_LINK | DROPEFFECT_MOVE),
            ToDropEffects(DRAG_OPERATION_EVERY));
}

TEST_F(OsrDragDropTest, GetDataHandsOutCopiesOfTheRightFormat) {
  DataObject data({Format(CF_UNICODETEXT)}, {WideGlobal(L"kept")});
  FORMATETC wanted = Format(CF_UNICODETEXT);
  STGMEDIUM first = {};
  ASSERT_EQ(S_OK, data.object->GetData(&wanted, &first));
  // A null pUnkForRelease makes the copy the caller's to free; reading again after freeing it
  // shows the object kept its own text.
  EXPECT_EQ(nullptr, first.pUnkForRelease);
  // The caller may free its copy; the next caller still gets the text.
  ReleaseStgMedium(&first);
  EXPECT_EQ(L"kept", ReadWide(data.object, CF_UNICODETEXT));

  EXPECT_EQ(S_OK, data.object->QueryGetData(&wanted));
  FORMATETC other = Format(CF_TEXT);
  // A format that is not offered, or the right format asked for in other storage, gives
  // DV_E_FORMATETC; SetData is refused with E_NOTIMPL.
  EXPECT_EQ(DV_E_FORMATETC, data.object->QueryGetData(&other));
  STGMEDIUM medium = {};
  EXPECT_EQ(DV_E_FORMATETC, data.object->GetData(&other, &medium));
  FORMATETC stream = Format(CF_UNICODETEXT, TYMED_ISTREAM);
  EXPECT_EQ(DV_E_FORMATETC, data.object->GetData(&stream, &medium));
  EXPECT_EQ(E_NOTIMPL, data.object->SetData(&wanted, &medium, FALSE));
}

TEST_F(OsrDragDropTest, EnumeratorCountsAndStopsAtTheEnd) {
  std::vector<FORMATETC> formats = {Format(CF_UNICODETEXT), Format(CF_TEXT),
                                    Format(CF_HDROP)};
  IEnumFORMATETC* enumerator = nullptr;
  ASSERT_EQ(S_OK, OsrFormatEnumerator::Create(formats.data(), formats.size(),
                                              &enumerator));
  FORMATETC got[10];
  ULONG fetched = 99;
  // Asking for 10 of 3 fetches 3 and answers S_FALSE; at the end, a further Next fetches 0.
  EXPECT_EQ(S_FALSE, enumerator->Next(10, got, &fetched));
  EXPECT_EQ(3u, fetched);
  EXPECT_EQ(CF_HDROP, got[2].cfFormat);
  EXPECT_EQ(S_FALSE, enumerator->Next(1, got, &fetched));
  EXPECT_EQ(0u, fetched);

  EXPECT_EQ(S_OK, enumerator->Reset());
  EXPECT_EQ(S_OK, enumerator->Skip(1));
  IEnumFORMATETC* clone = nullptr;
  // A clone starts where its source stands: after Reset and Skip(1), its next item is CF_TEXT, the
  // second format.
  ASSERT_EQ(S_OK, enumerator->Clone(&clone));
  EXPECT_EQ(S_OK, clone->Next(1, got, &fetched));
  EXPECT_EQ(CF_TEXT, got[0].cfFormat);
  // The source still sits at index 1, so skipping 5 overruns the three formats and answers
  // S_FALSE.
  EXPECT_EQ(S_FALSE, enumerator->Skip(5));
  clone->Release();
  enumerator->Release();

  EXPECT_EQ(E_INVALIDARG, OsrFormatEnumerator::Create(nullptr, 0, &enumerator));
}

TEST_F(OsrDragDropTest, APageDragReadsBackAsTheSameDragData) {
  CefRefPtr<CefDragData> page = CefDragData::Create();
  page->SetFragmentText(L"sel\u00e9cted");
  page->SetLinkURL("http://example.test/a");
  page->SetLinkTitle("A title");
  page->SetFragmentHtml("<b>sel</b>");
  page->SetFragmentBaseURL("http://example.test/");
  OsrDataObject* object = BuildDataObject(page);
  ASSERT_TRUE(object);
  const DragFormats& formats = GetDragFormats();
  // The link goes out as one wide string, the URL and the title joined by a newline.
  EXPECT_EQ(L"http://example.test/a\nA title",
            ReadWide(object, formats.moz_url));

  // Reading the built object back must give every field set above, including the non-ASCII text.
  CefRefPtr<CefDragData> read = ReadDragData(object);
  object->Release();
  EXPECT_EQ(L"sel\u00e9cted", read->GetFragmentText().ToWString());
  EXPECT_EQ("http://example.test/a", read->GetLinkURL().ToString());
  EXPECT_EQ("A title", read->GetLinkTitle().ToString());
  EXPECT_EQ("<b>sel</b>", read->GetFragmentHtml().ToString());
  EXPECT_EQ("http://example.test/", read->GetFragmentBaseURL().ToString());
}

TEST_F(OsrDragDropTest, NothingToOfferBuildsNoObject) {
  // Drag data with nothing set gives no object, so a caller must check for null.
  EXPECT_EQ(nullptr, BuildDataObject(CefDragData::Create()));
}

TEST_F(OsrDragDropTest, ReadsLinksFilesAndEightBitText) {
  const DragFormats& formats = GetDragFormats();
  struct Case {
    const char* name;
    std::vector<FORMATETC> formats;
    std::vector<STGMEDIUM> media;
    std::string url, title, text;
    std::vector<std::string> files;
  };
  const std::string cafe = "caf\xC3\xA9";
  // The link text is split at its last newline, so a URL, newline, The, newline, title entry keeps
  // "newline The" in the URL and leaves the title "title". 8-bit text is taken as UTF-8, and with
  // both text formats the later entry wins. A text entry tagged TYMED_ISTREAM is not read, even
  // though it holds an HGLOBAL.
  Case cases[] = {
      {"url and title",
       {Format(formats.moz_url)},
       {WideGlobal(L"http://x.test/\nThe\ntitle")},
       "http://x.test/\nThe",
       "title",
       "",
       {}},
      {"url alone",
       {Format(formats.moz_url)},
       {WideGlobal(L"http://y.test/")},
       "http://y.test/",
       "",
       "",
       {}},
      {"8-bit text is UTF-8",
       {Format(CF_TEXT)},
       {Global(cafe.c_str(), cafe.size() + 1)},
       "",
       "",
       cafe,
       {}},
      {"later text wins",
       {Format(CF_UNICODETEXT), Format(CF_TEXT)},
       {WideGlobal(L"first"), Global("second", 7)},
       "",
       "",
       "second",
       {}},
      {"files keep their paths",
       {Format(CF_HDROP)},
       {DropFiles({L"C:\\dir\\one.txt", L"two"})},
       "",
       "",
       "",
       {"C:\\dir\\one.txt", "two"}},
      {"other storage is not read",
       {Format(CF_UNICODETEXT, TYMED_ISTREAM)},
       {WideGlobal(L"hidden")},
       "",
       "",
       "",
       {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds and frees its own object, so the cases share no media.
    DataObject data(c.formats, c.media);
    CefRefPtr<CefDragData> read = ReadDragData(data.object);
    EXPECT_EQ(c.url, read->GetLinkURL().ToString());
    EXPECT_EQ(c.title, read->GetLinkTitle().ToString());
    EXPECT_EQ(c.text, read->GetFragmentText().ToString());
    std::vector<CefString> names;
    read->GetFileNames(names);
    std::vector<std::string> files;
    for (const CefString& name : names)
      files.push_back(name.ToString());
    EXPECT_EQ(c.files, files);
  }
}

TEST_F(OsrDragDropTest, DropSourceDropsOnReleaseAndCancelsOnEscape) {
  OsrDropSource* source = OsrDropSource::Create();
  source->AddRef();
  // Escape cancels even with the button held, releasing the left button drops, and otherwise the
  // drag goes on.
  EXPECT_EQ(S_OK, source->QueryContinueDrag(FALSE, MK_LBUTTON));
  EXPECT_EQ(DRAGDROP_S_DROP, source->QueryContinueDrag(FALSE, 0));
  EXPECT_EQ(DRAGDROP_S_CANCEL, source->QueryContinueDrag(TRUE, MK_LBUTTON));
  EXPECT_EQ(DRAGDROP_S_USEDEFAULTCURSORS,
            source->GiveFeedback(DROPEFFECT_COPY));
  source->Release();
}

// Records what the drop target relays and answers with |answer|.
class FakeEvents : public DropTargetEvents {
 public:
  CefBrowserHost::DragOperationsMask HandleDragEnter(
      CefRefPtr<CefDragData> drag_data,
      CefMouseEvent ev,
      CefBrowserHost::DragOperationsMask effect) override {
    // Each relayed call appends one entry ending in ";", so the whole sequence can be compared as
    // one string.
    log += "enter " + drag_data->GetFragmentText().ToString() + " " +
           Point(ev) + " " + std::to_string(effect) + ";";
    return answer;
  }
  CefBrowserHost::DragOperationsMask HandleDragOver(
      CefMouseEvent ev,
      CefBrowserHost::DragOperationsMask effect) override {
    log += "over " + Point(ev) + ";";
    return answer;
  }
  void HandleDragLeave() override { log += "leave;"; }
  CefBrowserHost::DragOperationsMask HandleDrop(
      CefMouseEvent ev,
      CefBrowserHost::DragOperationsMask effect) override {
    log += "drop " + Point(ev) + ";";
    return answer;
  }
  static std::string Point(const CefMouseEvent& ev) {
    return std::to_string(ev.x) + "," + std::to_string(ev.y);
  }

  std::string log;
  // LINK by default, so the effect passed back from DragEnter shows the page's answer rather than
  // the offered effects.
  CefBrowserHost::DragOperationsMask answer = DRAG_OPERATION_LINK;
};

TEST_F(OsrDragDropTest, DropTargetRelaysInWindowPixelsAndAnswersThePage) {
  // A visible popup at (100, 80), so screen and client coordinates differ and the relayed point
  // shows the conversion.
  HWND hwnd = CreateWindowW(L"STATIC", L"", WS_POPUP | WS_VISIBLE, 100, 80, 200,
                            100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(hwnd);
  FakeEvents events;
  OsrDropTarget* target = OsrDropTarget::Create(&events, hwnd);
  DataObject data({Format(CF_UNICODETEXT)}, {WideGlobal(L"hi")});

  POINT origin = {0, 0};
  ClientToScreen(hwnd, &origin);
  // The point is 15, 25 in client pixels, turned into screen coordinates as OLE passes them; the
  // events must see 15,25 again.
  POINTL at = {origin.x + 15, origin.y + 25};
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
  EXPECT_EQ(S_OK, target->DragEnter(data.object, 0, at, &effect));
  // COPY | LINK was offered and the page answered LINK, so only DROPEFFECT_LINK comes back.
  EXPECT_EQ(DWORD(DROPEFFECT_LINK), effect);
  at.x += 5;
  effect = DROPEFFECT_COPY;
  EXPECT_EQ(S_OK, target->DragOver(0, at, &effect));
  EXPECT_EQ(S_OK, target->DragLeave());
  events.answer = DRAG_OPERATION_NONE;
  effect = DROPEFFECT_COPY;
  // With the answer set to NONE, the drop reports DROPEFFECT_NONE. Drop is still relayed after
  // DragLeave, at the point it is given.
  EXPECT_EQ(S_OK, target->Drop(data.object, 0, at, &effect));
  EXPECT_EQ(DWORD(DROPEFFECT_NONE), effect);
  EXPECT_EQ("enter hi 15,25 " +
                std::to_string(DRAG_OPERATION_COPY | DRAG_OPERATION_LINK) +
                ";over 20,25;leave;drop 20,25;",
            events.log);

  void* unknown = nullptr;
  EXPECT_EQ(E_NOINTERFACE, target->QueryInterface(IID_IDataObject, &unknown));
  target->Release();
  DestroyWindow(hwnd);
}

}  // namespace
}  // namespace client
