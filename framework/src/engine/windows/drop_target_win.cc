/*
 * Brings OLE drag and drop into the browser's input dispatcher. DragDataFromOle reads the dragged
 * object's link, plain text, HTML fragment and file list into frozen drag data. DropTarget is a
 * self-deleting, reference-counted IDropTarget. DragEnter hands that data to BeginDrag and records
 * in entered_ whether it was let in. DragOver, Drop and DragLeave then forward client-coordinate
 * positions as named ContinueDrag events, and each reply picks an OLE effect from the modifier
 * keys and what the source allows.
 */
#include "engine/windows/drop_target_win.h"

#include <shellapi.h>

#include <cstdlib>
#include <string>

#include "engine/browser/input_dispatcher.h"
#include "features/drag_data.h"
#include "include/cef_drag_handler.h"

namespace engine {

namespace {

// OLE's effects and the framework's operations name the same three things
// with different bits.
int OperationsFromEffects(DWORD effects) {
  int ops = DRAG_OPERATION_NONE;
  if (effects & DROPEFFECT_COPY)
    ops |= DRAG_OPERATION_COPY;
  if (effects & DROPEFFECT_MOVE)
    ops |= DRAG_OPERATION_MOVE;
  if (effects & DROPEFFECT_LINK)
    ops |= DRAG_OPERATION_LINK;
  return ops;
}

// The effect the keys ask for, as Explorer reads them, if the source
// allows it; else the first the source allows.
DWORD ChosenEffect(DWORD keys, DWORD allowed) {
  // Example: Ctrl+Shift with a source allowing copy and move asks for link, which is not allowed,
  // so copy, first in the fallback order, is returned. With no keys held, |wanted| stays none and
  // the fallback decides.
  DWORD wanted = DROPEFFECT_NONE;
  if ((keys & MK_CONTROL) && (keys & MK_SHIFT))
    wanted = DROPEFFECT_LINK;
  else if (keys & MK_CONTROL)
    wanted = DROPEFFECT_COPY;
  else if (keys & MK_SHIFT)
    wanted = DROPEFFECT_MOVE;
  if (wanted & allowed)
    return wanted;
  for (DWORD effect : {DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_LINK}) {
    if (effect & allowed)
      return effect;
  }
  return DROPEFFECT_NONE;
}

int ModifiersFromKeys(DWORD keys) {
  int modifiers = 0;
  if (keys & MK_ALT)
    modifiers |= 1;
  if (keys & MK_CONTROL)
    modifiers |= 2;
  if (keys & MK_SHIFT)
    modifiers |= 8;
  return modifiers;
}

// Copies the whole global block, whose size may exceed the text in it; readers trim at the first
// NUL. After a successful GetData the medium is released on every path.
bool ReadGlobal(IDataObject* object, CLIPFORMAT format, std::string* bytes) {
  FORMATETC wanted = {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium = {};
  if (FAILED(object->GetData(&wanted, &medium)))
    return false;
  bool ok = false;
  if (medium.tymed == TYMED_HGLOBAL) {
    if (const char* data =
            static_cast<const char*>(GlobalLock(medium.hGlobal))) {
      bytes->assign(data, GlobalSize(medium.hGlobal));
      GlobalUnlock(medium.hGlobal);
      ok = true;
    }
  }
  ReleaseStgMedium(&medium);
  return ok;
}

// Reads the bytes as UTF-16 and stops at the first NUL, dropping an odd trailing byte; e.g. 8
// bytes holding a, b, NUL, NUL give L"ab".
std::wstring WideText(const std::string& bytes) {
  std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()),
                    bytes.size() / sizeof(wchar_t));
  return text.substr(0, text.find(L'\0'));
}

// "HTML Format": a header of offsets, then UTF-8 markup.
void ReadHtmlFormat(const std::string& bytes,
                    std::string* fragment,
                    std::string* source_url) {
  // Parses the decimal number after |key|, or -1 when the key is absent; the offsets count bytes
  // from the start of the block.
  auto number = [&bytes](const char* key) -> long {
    size_t at = bytes.find(key);
    return at == std::string::npos
               ? -1
               : strtol(bytes.c_str() + at + strlen(key), nullptr, 10);
  };
  long start = number("StartFragment:");
  long end = number("EndFragment:");
  // Only a non-empty range ending inside the block is taken; otherwise |fragment| stays empty.
  if (start >= 0 && end > start && static_cast<size_t>(end) <= bytes.size())
    *fragment = bytes.substr(start, end - start);
  size_t at = bytes.find("SourceURL:");
  if (at != std::string::npos) {
    // 10 is the length of "SourceURL:"; the URL runs to the line end, or to the end of the block.
    size_t line_end = bytes.find_first_of("\r\n", at);
    *source_url = bytes.substr(at + 10, line_end == std::string::npos
                                            ? std::string::npos
                                            : line_end - at - 10);
  }
}

}  // namespace

CefRefPtr<CefDragData> DragDataFromOle(IDataObject* object) {
  CefRefPtr<CefDragData> data = CefDragData::Create();
  std::string bytes;
  static const CLIPFORMAT kUrlFormat = static_cast<CLIPFORMAT>(
      RegisterClipboardFormatW(L"UniformResourceLocatorW"));
  static const CLIPFORMAT kHtmlFormat =
      static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"HTML Format"));
  // Each format is read on its own, and a format the object lacks leaves its field unset.
  if (ReadGlobal(object, kUrlFormat, &bytes))
    data->SetLinkURL(WideText(bytes));
  if (ReadGlobal(object, CF_UNICODETEXT, &bytes))
    data->SetFragmentText(WideText(bytes));
  if (ReadGlobal(object, kHtmlFormat, &bytes)) {
    std::string fragment, source;
    ReadHtmlFormat(bytes, &fragment, &source);
    data->SetFragmentHtml(fragment);
    data->SetFragmentBaseURL(source);
  }
  FORMATETC files = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium = {};
  if (SUCCEEDED(object->GetData(&files, &medium))) {
    if (medium.tymed == TYMED_HGLOBAL) {
      HDROP drop = static_cast<HDROP>(medium.hGlobal);
      // 0xFFFFFFFF asks for the file count. With a null buffer, a per-index call returns the
      // name's length without its terminating NUL, hence the extra character.
      UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring name(length + 1, L'\0');
        DragQueryFileW(drop, i, &name[0], length + 1);
        name.resize(length);
        data->AddFile(name, CefString());
      }
    }
    ReleaseStgMedium(&medium);
  }
  return features::FreezeDragData(data);
}

DropTarget::DropTarget(HWND hwnd, InputDispatcher* input)
    : hwnd_(hwnd), input_(input) {}

DropTarget* DropTarget::Register(HWND hwnd, InputDispatcher* input) {
  HRESULT init = OleInitialize(nullptr);
  if (FAILED(init))
    return nullptr;  // a thread of the other COM model cannot take drops
  // The object starts with one reference, held by the caller and given back by Revoke, while
  // RegisterDragDrop takes its own. If registration fails, releasing that one reference deletes
  // it.
  DropTarget* target = new DropTarget(hwnd, input);
  if (FAILED(RegisterDragDrop(hwnd, target))) {
    target->Release();
    return nullptr;
  }
  return target;
}

void DropTarget::Revoke() {
  RevokeDragDrop(hwnd_);
  Release();
}

HRESULT DropTarget::QueryInterface(REFIID iid, void** object) {
  if (iid == IID_IUnknown || iid == IID_IDropTarget) {
    *object = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG DropTarget::AddRef() {
  return InterlockedIncrement(&references_);
}

ULONG DropTarget::Release() {
  LONG left = InterlockedDecrement(&references_);
  if (left == 0)
    delete this;
  return left;
}

POINT DropTarget::ToClient(POINTL point) const {
  POINT client = {point.x, point.y};
  ScreenToClient(hwnd_, &client);
  return client;
}

HRESULT DropTarget::DragEnter(IDataObject* object,
                              DWORD keys,
                              POINTL point,
                              DWORD* effect) {
  // |*effect| comes in as what the source allows and goes out as the effect chosen.
  allowed_ = *effect;
  POINT at = ToClient(point);
  // A null object, or a drag the dispatcher refuses, leaves entered_ false, so DragOver and Drop
  // answer none until the next DragEnter.
  entered_ =
      object && input_->BeginDrag(DragDataFromOle(object), at.x, at.y,
                                            OperationsFromEffects(allowed_),
                                            ModifiersFromKeys(keys));
  *effect = entered_ ? ChosenEffect(keys, allowed_) : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT DropTarget::DragOver(DWORD keys, POINTL point, DWORD* effect) {
  if (!entered_) {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  allowed_ = *effect;
  POINT at = ToClient(point);
  input_->ContinueDrag("dragOver", at.x, at.y,
                                 OperationsFromEffects(allowed_),
                                 ModifiersFromKeys(keys));
  *effect = ChosenEffect(keys, allowed_);
  return S_OK;
}

HRESULT DropTarget::DragLeave() {
  if (entered_)
    input_->ContinueDrag("dragCancel", 0, 0, -1, 0);
  entered_ = false;
  return S_OK;
}

HRESULT DropTarget::Drop(IDataObject* object,
                         DWORD keys,
                         POINTL point,
                         DWORD* effect) {
  if (!entered_) {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  // Cleared first, so the drag counts as ended whatever the page does, and a later DragLeave does
  // not cancel it.
  entered_ = false;
  POINT at = ToClient(point);
  input_->ContinueDrag("drop", at.x, at.y,
                                 OperationsFromEffects(*effect),
                                 ModifiersFromKeys(keys));
  *effect = ChosenEffect(keys, *effect);
  return S_OK;
}

}  // namespace engine
