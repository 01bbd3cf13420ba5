#ifndef KOVREL_BROWSER_OSR_DRAGDROP_WIN_H_
#define KOVREL_BROWSER_OSR_DRAGDROP_WIN_H_

#include <windows.h>

#include <ole2.h>

#include <vector>

#include "include/cef_drag_data.h"
#include "include/cef_render_handler.h"
#include "tests/kovrel/browser/com_object_win.h"
#include "tests/kovrel/browser/osr_dragdrop_events.h"

namespace client {

// OLE's drop effects and the framework's drag operations name copy, link
// and move with different bits; nothing else crosses.
CefBrowserHost::DragOperationsMask ToDragOperations(DWORD effects);
DWORD ToDropEffects(CefBrowserHost::DragOperationsMask operations);

// The clipboard formats of drags, registered on first use.
struct DragFormats {
  CLIPFORMAT moz_url;          // "text/x-moz-url"
  CLIPFORMAT html;             // "HTML Format"
  CLIPFORMAT file_descriptor;  // "FileGroupDescriptorW"
  CLIPFORMAT file_contents;    // "FileContents"
};
const DragFormats& GetDragFormats();

// What an OLE data object offers, as the framework's drag data: text,
// link, markup and files; formats that cannot be read are skipped.
CefRefPtr<CefDragData> ReadDragData(IDataObject* data_object);

class OsrDataObject;
// An OLE data object offering what |drag_data| carries; null when it
// carries nothing that OLE can take. The caller owns one reference.
OsrDataObject* BuildDataObject(CefRefPtr<CefDragData> drag_data);

// The off-screen window's OLE drop target. It relays drags over the window
// to its events sink, and runs drags that the page starts.
class OsrDropTarget : public ComObject<IDropTarget, &IID_IDropTarget> {
 public:
  // One reference for the caller. |events| outlives the registration.
  static OsrDropTarget* Create(DropTargetEvents* events, HWND hwnd);

  // Runs the system drag of what the page started; blocks until it ends.
  // The operation the drop took, or none.
  CefBrowserHost::DragOperationsMask StartDragging(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefDragData> drag_data,
      CefRenderHandler::DragOperationsMask allowed_ops,
      int x,
      int y);

  // IUnknown:
  // IDropTarget:
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data_object,
                                      DWORD key_state,
                                      POINTL cursor_position,
                                      DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD key_state,
                                     POINTL cursor_position,
                                     DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data_object,
                                 DWORD key_state,
                                 POINTL cursor_position,
                                 DWORD* effect) override;

 private:
  OsrDropTarget(DropTargetEvents* events, HWND hwnd)
      : events_(events), hwnd_(hwnd) {}
  virtual ~OsrDropTarget() {}

  DropTargetEvents* events_;
  const HWND hwnd_;
  // What the page is dragging, while its own drag runs: a drop back onto
  // the window takes it instead of reading it back from OLE.
  CefRefPtr<CefDragData> current_drag_data_;
};

class OsrDropSource : public ComObject<IDropSource, &IID_IDropSource> {
 public:
  static OsrDropSource* Create();

  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape_pressed,
                                              DWORD key_state) override;
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

 private:
  OsrDropSource() {}
  virtual ~OsrDropSource() {}
};

// An OLE data object over formats it holds in global memory.
class OsrDataObject : public ComObject<IDataObject, &IID_IDataObject> {
 public:
  // Takes ownership of the media (each a TYMED_HGLOBAL block).
  static OsrDataObject* Create(const std::vector<FORMATETC>& formats,
                               const std::vector<STGMEDIUM>& media);

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format,
                                    STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format,
                                        STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
  HRESULT STDMETHODCALLTYPE
  GetCanonicalFormatEtc(FORMATETC* format_in, FORMATETC* format_out) override;
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format,
                                    STGMEDIUM* medium,
                                    BOOL release) override;
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction,
                                          IEnumFORMATETC** enumerator) override;
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format,
                                    DWORD advf,
                                    IAdviseSink* sink,
                                    DWORD* connection) override;
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** enumerator) override;

 private:
  OsrDataObject(const std::vector<FORMATETC>& formats,
                const std::vector<STGMEDIUM>& media)
      : formats_(formats), media_(media) {}
  virtual ~OsrDataObject();
  // The stored format answering |format|; -1 when none does.
  int Find(const FORMATETC* format) const;

  std::vector<FORMATETC> formats_;
  std::vector<STGMEDIUM> media_;
};

class OsrFormatEnumerator
    : public ComObject<IEnumFORMATETC, &IID_IEnumFORMATETC> {
 public:
  // E_INVALIDARG without formats; the enumerator has one reference.
  static HRESULT Create(const FORMATETC* formats,
                        size_t count,
                        IEnumFORMATETC** enumerator);

  HRESULT STDMETHODCALLTYPE Next(ULONG count,
                                 FORMATETC* formats,
                                 ULONG* fetched) override;
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** enumerator) override;

 private:
  explicit OsrFormatEnumerator(std::vector<FORMATETC> formats)
      : formats_(std::move(formats)) {}
  virtual ~OsrFormatEnumerator();

  std::vector<FORMATETC> formats_;  // target devices owned
  size_t index_ = 0;
};

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_DRAGDROP_WIN_H_
