/*
 * Connects OLE drag and drop with the framework's drag data for the off-screen window. For
 * incoming drags, OsrDropTarget receives the IDropTarget calls and ReadDragData walks the source's
 * formats into a CefDragData. Each cursor position becomes a client-area mouse event for
 * DropTargetEvents, whose answer goes back as DROPEFFECT bits. For outgoing drags, StartDragging
 * turns the page's drag data into an OsrDataObject holding HGLOBAL copies of text, URL and
 * CF_HTML. It then runs the modal DoDragDrop loop with OsrDropSource and maps the result back.
 * While that loop runs, current_drag_data_ is used instead of reading the data object back when
 * the drag enters this window.
 */
#include "tests/kovrel/browser/osr_dragdrop_win.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "include/wrapper/cef_helpers.h"
#include "tests/kovrel/browser/osr_cf_html.h"
#include "tests/kovrel/browser/osr_input_platform_win.h"
#include "tests/kovrel/browser/osr_input_win.h"

namespace client {

namespace {

// Longest path read from a file drop, in characters.
const UINT kMaxDroppedPath = 4096;

FORMATETC HGlobalFormat(CLIPFORMAT format) {
  // An lindex of -1 means the whole data. Only HGLOBAL storage is offered or read here.
  FORMATETC entry = {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  return entry;
}

// A zero-filled movable block holding |size| bytes of |data|.
HGLOBAL CopyToGlobal(const void* data, size_t size) {
  // A failed allocation or lock returns null, and AddFormat then leaves the format out.
  HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!global)
    return nullptr;
  if (void* to = GlobalLock(global)) {
    memcpy(to, data, size);
    GlobalUnlock(global);
    return global;
  }
  GlobalFree(global);
  return nullptr;
}

void AddFormat(std::vector<FORMATETC>* formats,
               std::vector<STGMEDIUM>* media,
               CLIPFORMAT format,
               const void* data,
               size_t size) {
  // Appends the format and its medium at matching indices, since OsrDataObject::GetData reads
  // media_ at the index Find gives for formats_. The data object releases each medium when it is
  // destroyed.
  HGLOBAL global = CopyToGlobal(data, size);
  if (!global)
    return;
  formats->push_back(HGlobalFormat(format));
  STGMEDIUM medium = {};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = global;
  media->push_back(medium);
}

std::wstring Wide(const std::string& utf8) {
  return CefString(utf8).ToWString();
}

std::string Utf8(const std::wstring& wide) {
  return CefString(wide).ToString();
}

// Text of a locked block of |bytes| bytes, up to its terminator (or its
// end, when the source wrote none).
std::wstring WideTextOf(const void* data, SIZE_T bytes) {
  const wchar_t* text = static_cast<const wchar_t*>(data);
  const size_t limit = bytes / sizeof(wchar_t);
  // Example: a 10-byte block holding L"ab" and a terminator gives "ab"; with no terminator, all 5
  // characters are kept.
  return std::wstring(text, std::find(text, text + limit, L'\0'));
}

std::string NarrowTextOf(const void* data, SIZE_T bytes) {
  const char* text = static_cast<const char*>(data);
  return std::string(text, std::find(text, text + bytes, '\0'));
}

void ReadFormat(IDataObject* data_object,
                FORMATETC format,
                CefRefPtr<CefDragData> drag_data) {
  const DragFormats& formats = GetDragFormats();
  const CLIPFORMAT kind = format.cfFormat;
  // Only these five formats in HGLOBAL storage are read. FileGroupDescriptorW, FileContents and
  // any other storage are skipped without calling GetData.
  if ((kind != CF_UNICODETEXT && kind != CF_TEXT && kind != formats.moz_url &&
       kind != formats.html && kind != CF_HDROP) ||
      format.tymed != TYMED_HGLOBAL) {
    return;
  }
  STGMEDIUM medium = {};
  if (FAILED(data_object->GetData(&format, &medium)))
    return;
  // A source may answer with a storage other than the one requested; that medium is released
  // unread.
  if (medium.tymed != TYMED_HGLOBAL || !medium.hGlobal) {
    ReleaseStgMedium(&medium);
    return;
  }
  // GlobalSize can exceed what the source wrote, which is why the text readers stop at the first
  // terminator.
  const SIZE_T size = GlobalSize(medium.hGlobal);
  void* data = GlobalLock(medium.hGlobal);
  if (data) {
    if (kind == CF_UNICODETEXT) {
      drag_data->SetFragmentText(WideTextOf(data, size));
    } else if (kind == CF_TEXT) {
      drag_data->SetFragmentText(Wide(NarrowTextOf(data, size)));
    } else if (kind == formats.moz_url) {
      const std::wstring text = WideTextOf(data, size);
      // URL and title are split at the last line feed: "A\nB" gives URL "A" and title "B". Text
      // with no line feed is all URL, with an empty title.
      const size_t line_feed = text.rfind(L'\n');
      if (line_feed == std::wstring::npos) {
        drag_data->SetLinkURL(text);
        drag_data->SetLinkTitle(std::wstring());
      } else {
        drag_data->SetLinkURL(text.substr(0, line_feed));
        drag_data->SetLinkTitle(text.substr(line_feed + 1));
      }
    } else if (kind == formats.html) {
      const std::string cf_html = NarrowTextOf(data, size);
      CfHtmlParts parts = ParseCfHtml(cf_html);
      // HTML is set only when the header gives both fragment offsets. CfHtmlFragment also fills
      // base_url, which becomes the fragment's base URL.
      if (parts.fragment_start != std::string::npos &&
          parts.fragment_end != std::string::npos) {
        std::string base_url;
        drag_data->SetFragmentHtml(Wide(CfHtmlFragment(cf_html, &base_url)));
        drag_data->SetFragmentBaseURL(Wide(base_url));
      }
    } else if (kind == CF_HDROP) {
      // A drop handle is the block's handle, not its locked address.
      HDROP drop = static_cast<HDROP>(medium.hGlobal);
      // Index 0xFFFFFFFF asks DragQueryFileW for the number of files.
      const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      std::vector<wchar_t> path(kMaxDroppedPath + 1);
      for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, path.data(),
                                           static_cast<UINT>(path.size()));
        // A length of zero, or one above kMaxDroppedPath, skips that file and moves on to the
        // next.
        if (length == 0 || length > kMaxDroppedPath)
          continue;
        const std::wstring file(path.data(), length);
        // The display name is the part after the last backslash, or the whole path when there is
        // none; for example, C:\d\f.txt gives f.txt.
        const size_t slash = file.rfind(L'\\');
        drag_data->AddFile(
            file, slash == std::wstring::npos ? file : file.substr(slash + 1));
      }
    }
    GlobalUnlock(medium.hGlobal);
  }
  // The block belongs to the medium: ReleaseStgMedium frees it (a drop
  // handle included) unless the source kept it through pUnkForRelease.
  ReleaseStgMedium(&medium);
}

CefMouseEvent DropPointToMouseEvent(POINTL screen_point,
                                    DWORD key_state,
                                    HWND hwnd) {
  POINT point = {screen_point.x, screen_point.y};
  // Drop positions arrive in screen coordinates; the page takes client-area pixels of hwnd.
  ScreenToClient(hwnd, &point);
  Win32OsrInputPlatform platform(hwnd);
  CefMouseEvent event;
  event.x = point.x;
  event.y = point.y;
  // Modifiers come from the OLE key_state passed with the event, read through the window's input
  // platform.
  event.modifiers = MouseModifiers(platform, key_state);
  return event;
}

}  // namespace

CefBrowserHost::DragOperationsMask ToDragOperations(DWORD effects) {
  // This and ToDropEffects map copy, link and move both ways. Any other bit on either side is
  // dropped.
  int operations = DRAG_OPERATION_NONE;
  if (effects & DROPEFFECT_COPY)
    operations |= DRAG_OPERATION_COPY;
  if (effects & DROPEFFECT_LINK)
    operations |= DRAG_OPERATION_LINK;
  if (effects & DROPEFFECT_MOVE)
    operations |= DRAG_OPERATION_MOVE;
  return static_cast<CefBrowserHost::DragOperationsMask>(operations);
}

DWORD ToDropEffects(CefBrowserHost::DragOperationsMask operations) {
  DWORD effects = DROPEFFECT_NONE;
  if (operations & DRAG_OPERATION_COPY)
    effects |= DROPEFFECT_COPY;
  if (operations & DRAG_OPERATION_LINK)
    effects |= DROPEFFECT_LINK;
  if (operations & DRAG_OPERATION_MOVE)
    effects |= DROPEFFECT_MOVE;
  return effects;
}

const DragFormats& GetDragFormats() {
  // Registered once, on first use. RegisterClipboardFormatW gives the same id for the same name in
  // every process, so these ids match any source's.
  static const DragFormats formats = {
      static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"text/x-moz-url")),
      static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"HTML Format")),
      static_cast<CLIPFORMAT>(
          RegisterClipboardFormatW(L"FileGroupDescriptorW")),
      static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"FileContents")),
  };
  return formats;
}

CefRefPtr<CefDragData> ReadDragData(IDataObject* data_object) {
  CefRefPtr<CefDragData> drag_data = CefDragData::Create();
  IEnumFORMATETC* enumerator = nullptr;
  // With no data object or no enumerator, the drag carries empty data rather than failing.
  if (!data_object ||
      FAILED(data_object->EnumFormatEtc(DATADIR_GET, &enumerator)) ||
      !enumerator) {
    return drag_data;
  }
  enumerator->Reset();
  FORMATETC batch[10];
  ULONG fetched = 0;
  HRESULT result;
  do {
    fetched = 0;
    // Formats are fetched ten at a time until Next returns anything but S_OK, such as S_FALSE for
    // the last short batch. Each returned target device belongs to this caller, which frees it.
    result = enumerator->Next(10, batch, &fetched);
    // The i < 10 bound holds even if fetched comes back larger than the batch.
    for (ULONG i = 0; i < fetched && i < 10; ++i) {
      ReadFormat(data_object, batch[i], drag_data);
      if (batch[i].ptd)
        CoTaskMemFree(batch[i].ptd);
    }
  } while (result == S_OK);
  enumerator->Release();
  return drag_data;
}

OsrDataObject* BuildDataObject(CefRefPtr<CefDragData> drag_data) {
  const DragFormats& formats = GetDragFormats();
  std::vector<FORMATETC> entries;
  std::vector<STGMEDIUM> media;

  const std::wstring text = drag_data->GetFragmentText().ToWString();
  if (!text.empty()) {
    // Sizes include the terminator, which the reading side looks for.
    AddFormat(&entries, &media, CF_UNICODETEXT, text.c_str(),
              (text.size() + 1) * sizeof(wchar_t));
  }
  const std::wstring url = drag_data->GetLinkURL().ToWString();
  // Only a link drag gets the URL format, laid out as URL, line feed, title: the form ReadFormat
  // splits.
  if (drag_data->IsLink() && !url.empty()) {
    const std::wstring moz_url =
        url + L"\n" + drag_data->GetLinkTitle().ToWString();
    AddFormat(&entries, &media, formats.moz_url, moz_url.c_str(),
              (moz_url.size() + 1) * sizeof(wchar_t));
  }
  const std::string html = drag_data->GetFragmentHtml().ToString();
  if (!html.empty()) {
    const std::string cf_html =
        MakeCfHtml(html, drag_data->GetFragmentBaseURL().ToString());
    AddFormat(&entries, &media, formats.html, cf_html.c_str(),
              cf_html.size() + 1);
  }
  // The framework's drag data carries no file contents (the browser never
  // hands the bytes of a dragged image over), so "FileGroupDescriptorW"
  // and "FileContents" are never offered.

  if (entries.empty())
    return nullptr;
  // Reached only when at least one format was added. The caller owns the reference added here and
  // releases it.
  OsrDataObject* object = OsrDataObject::Create(entries, media);
  object->AddRef();
  return object;
}

// OsrDropTarget

// static
OsrDropTarget* OsrDropTarget::Create(DropTargetEvents* events, HWND hwnd) {
  // The caller owns the reference added here.
  OsrDropTarget* target = new OsrDropTarget(events, hwnd);
  target->AddRef();
  return target;
}

HRESULT OsrDropTarget::DragEnter(IDataObject* data_object,
                                 DWORD key_state,
                                 POINTL cursor_position,
                                 DWORD* effect) {
  // Without events, nothing can answer the drag, so every IDropTarget call fails.
  if (!events_)
    return E_UNEXPECTED;
  if (!effect)
    return E_INVALIDARG;
  // During this window's own drag, the framework's data is used directly rather than being read
  // back from the OsrDataObject.
  CefRefPtr<CefDragData> drag_data = current_drag_data_;
  if (!drag_data)
    drag_data = ReadDragData(data_object);
  CefMouseEvent ev = DropPointToMouseEvent(cursor_position, key_state, hwnd_);
  *effect = ToDropEffects(
      events_->HandleDragEnter(drag_data, ev, ToDragOperations(*effect)));
  return S_OK;
}

HRESULT OsrDropTarget::DragOver(DWORD key_state,
                                POINTL cursor_position,
                                DWORD* effect) {
  if (!events_)
    return E_UNEXPECTED;
  if (!effect)
    return E_INVALIDARG;
  // Drag data was handed over at enter; over and drop pass only the position and effects.
  CefMouseEvent ev = DropPointToMouseEvent(cursor_position, key_state, hwnd_);
  *effect =
      ToDropEffects(events_->HandleDragOver(ev, ToDragOperations(*effect)));
  return S_OK;
}

HRESULT OsrDropTarget::DragLeave() {
  if (!events_)
    return E_UNEXPECTED;
  events_->HandleDragLeave();
  return S_OK;
}

HRESULT OsrDropTarget::Drop(IDataObject* data_object,
                            DWORD key_state,
                            POINTL cursor_position,
                            DWORD* effect) {
  if (!events_)
    return E_UNEXPECTED;
  if (!effect)
    return E_INVALIDARG;
  // The effect written here tells the source what the drop did.
  CefMouseEvent ev = DropPointToMouseEvent(cursor_position, key_state, hwnd_);
  *effect = ToDropEffects(events_->HandleDrop(ev, ToDragOperations(*effect)));
  return S_OK;
}

CefBrowserHost::DragOperationsMask OsrDropTarget::StartDragging(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefDragData> drag_data,
    CefRenderHandler::DragOperationsMask allowed_ops,
    int x,
    int y) {
  OsrDataObject* data_object = BuildDataObject(drag_data);
  if (!data_object)
    return DRAG_OPERATION_NONE;
  OsrDropSource* drop_source = OsrDropSource::Create();
  drop_source->AddRef();

  // Kept while the drag runs (the drop target may be revoked meanwhile).
  AddRef();
  // A clone without file contents, matching what BuildDataObject offers. DragEnter reads it if the
  // drag reaches this window.
  current_drag_data_ = drag_data->Clone();
  current_drag_data_->ResetFileContents();
  DWORD effect = DROPEFFECT_NONE;
  // DoDragDrop runs its own loop until the drag drops or is cancelled; the target may choose only
  // among allowed_ops.
  const HRESULT result =
      DoDragDrop(data_object, drop_source, ToDropEffects(allowed_ops), &effect);
  // Only an actual drop reports its effect; a cancel or an error reports none.
  if (result != DRAGDROP_S_DROP)
    effect = DROPEFFECT_NONE;
  // Cleared before Release, because Release may drop this object's last reference.
  current_drag_data_ = nullptr;
  Release();

  drop_source->Release();
  data_object->Release();
  return ToDragOperations(effect);
}

// OsrDropSource

// static
OsrDropSource* OsrDropSource::Create() {
  return new OsrDropSource();
}

HRESULT OsrDropSource::QueryContinueDrag(BOOL escape_pressed, DWORD key_state) {
  // Escape cancels and releasing the left button drops; otherwise the drag goes on.
  if (escape_pressed)
    return DRAGDROP_S_CANCEL;
  if (!(key_state & MK_LBUTTON))
    return DRAGDROP_S_DROP;
  return S_OK;
}

HRESULT OsrDropSource::GiveFeedback(DWORD effect) {
  // OLE shows its own cursor for each effect.
  return DRAGDROP_S_USEDEFAULTCURSORS;
}

// OsrDataObject

// static
OsrDataObject* OsrDataObject::Create(const std::vector<FORMATETC>& formats,
                                     const std::vector<STGMEDIUM>& media) {
  return new OsrDataObject(formats, media);
}

OsrDataObject::~OsrDataObject() {
  // Frees each block taken over from BuildDataObject's media.
  for (STGMEDIUM& medium : media_)
    ReleaseStgMedium(&medium);
}

int OsrDataObject::Find(const FORMATETC* format) const {
  if (!format)
    return -1;
  for (size_t i = 0; i < formats_.size(); ++i) {
    // Matches on format id and aspect with any overlap in storage kind, and the first match wins.
    // lindex and target device are not compared.
    if ((formats_[i].tymed & format->tymed) &&
        formats_[i].cfFormat == format->cfFormat &&
        formats_[i].dwAspect == format->dwAspect) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

HRESULT OsrDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
  if (!medium)
    return E_INVALIDARG;
  const int index = Find(format);
  if (index < 0 || media_[index].tymed != TYMED_HGLOBAL)
    return DV_E_FORMATETC;
  // A copy of its own for the caller, who frees it.
  const HGLOBAL stored = media_[index].hGlobal;
  const SIZE_T size = GlobalSize(stored);
  // GMEM_FIXED, so the handle is also the address that memcpy writes to.
  HGLOBAL copy = GlobalAlloc(GMEM_FIXED, size);
  if (!copy)
    return E_OUTOFMEMORY;
  if (const void* from = GlobalLock(stored)) {
    memcpy(copy, from, size);
    GlobalUnlock(stored);
  }
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = copy;
  // With no pUnkForRelease, the caller's ReleaseStgMedium frees the copy with GlobalFree.
  medium->pUnkForRelease = nullptr;
  return S_OK;
}

HRESULT OsrDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) {
  return E_NOTIMPL;
}

HRESULT OsrDataObject::QueryGetData(FORMATETC* format) {
  return Find(format) < 0 ? DV_E_FORMATETC : S_OK;
}

HRESULT OsrDataObject::GetCanonicalFormatEtc(FORMATETC*,
                                             FORMATETC* format_out) {
  // ptd is cleared so the caller never frees a stale pointer.
  if (format_out)
    format_out->ptd = nullptr;
  return E_NOTIMPL;
}

HRESULT OsrDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL) {
  return E_NOTIMPL;
}

HRESULT OsrDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC** enumerator) {
  if (!enumerator)
    return E_INVALIDARG;
  // The enumerator copies the formats, so it can outlive this object's vector.
  return OsrFormatEnumerator::Create(formats_.data(), formats_.size(),
                                     enumerator);
}

HRESULT OsrDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) {
  return E_NOTIMPL;
}

HRESULT OsrDataObject::DUnadvise(DWORD) {
  return E_NOTIMPL;
}

HRESULT OsrDataObject::EnumDAdvise(IEnumSTATDATA**) {
  return E_NOTIMPL;
}

// OsrFormatEnumerator

namespace {

// |from| with a target device of its own (in task memory).
bool CopyFormat(const FORMATETC& from, FORMATETC* to) {
  *to = from;
  // The target device is copied by its tdSize, so each copy frees its own with CoTaskMemFree.
  if (!from.ptd)
    return true;
  to->ptd = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(from.ptd->tdSize));
  if (!to->ptd)
    return false;
  memcpy(to->ptd, from.ptd, from.ptd->tdSize);
  return true;
}

}  // namespace

// static
HRESULT OsrFormatEnumerator::Create(const FORMATETC* formats,
                                    size_t count,
                                    IEnumFORMATETC** enumerator) {
  if (!enumerator)
    return E_INVALIDARG;
  *enumerator = nullptr;
  // No formats, or a count of 0, fails with *enumerator left null.
  if (!formats || count == 0)
    return E_INVALIDARG;
  std::vector<FORMATETC> copies(count);
  for (size_t i = 0; i < count; ++i) {
    if (!CopyFormat(formats[i], &copies[i])) {
      // Frees the target devices of the copies already made; CoTaskMemFree ignores null.
      for (size_t j = 0; j < i; ++j)
        CoTaskMemFree(copies[j].ptd);
      return E_OUTOFMEMORY;
    }
  }
  OsrFormatEnumerator* created = new OsrFormatEnumerator(std::move(copies));
  // The caller owns the reference added here.
  created->AddRef();
  *enumerator = created;
  return S_OK;
}

OsrFormatEnumerator::~OsrFormatEnumerator() {
  for (FORMATETC& format : formats_)
    CoTaskMemFree(format.ptd);
}

HRESULT OsrFormatEnumerator::Next(ULONG count,
                                  FORMATETC* formats,
                                  ULONG* fetched) {
  if (!formats)
    return E_INVALIDARG;
  ULONG copied = 0;
  while (copied < count && index_ < formats_.size()) {
    // Each FORMATETC handed out carries its own copy of the target device, which the caller frees,
    // as ReadDragData does.
    if (!CopyFormat(formats_[index_], &formats[copied]))
      break;
    ++copied;
    ++index_;
  }
  if (fetched)
    *fetched = copied;
  // S_FALSE when fewer than count were left. Example: 3 formats asked for in tens gives fetched 3
  // and S_FALSE, which ends ReadDragData's loop.
  return copied == count ? S_OK : S_FALSE;
}

HRESULT OsrFormatEnumerator::Skip(ULONG count) {
  index_ += count;
  // Skipping past the end stops at the end and returns S_FALSE.
  if (index_ > formats_.size()) {
    index_ = formats_.size();
    return S_FALSE;
  }
  return S_OK;
}

HRESULT OsrFormatEnumerator::Reset() {
  index_ = 0;
  return S_OK;
}

HRESULT OsrFormatEnumerator::Clone(IEnumFORMATETC** enumerator) {
  if (!enumerator)
    return E_INVALIDARG;
  // The clone copies all the formats and then takes over the current position.
  HRESULT result = Create(formats_.data(), formats_.size(), enumerator);
  if (SUCCEEDED(result))
    static_cast<OsrFormatEnumerator*>(*enumerator)->index_ = index_;
  return result;
}

}  // namespace client
