// The windowed browser's OLE drop target: files, text, links and markup
// dragged in from other applications go to the browser's drag handler and
// then to the page.

#ifndef KOVREL_FRAMEWORK_ENGINE_DROP_TARGET_WIN_H_
#define KOVREL_FRAMEWORK_ENGINE_DROP_TARGET_WIN_H_

#include <windows.h>

#include <ole2.h>

#include "include/cef_drag_data.h"

namespace engine {

class InputDispatcher;

class DropTarget final : public IDropTarget {
 public:
  // Registers a drop target for |hwnd| (on the UI thread, which owns it);
  // null when the thread cannot use OLE.
  static DropTarget* Register(HWND hwnd, InputDispatcher* input);
  // Unregisters and lets go of it.
  void Revoke();

  // IUnknown:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDropTarget:
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* object,
                                      DWORD keys,
                                      POINTL point,
                                      DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys,
                                     POINTL point,
                                     DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* object,
                                 DWORD keys,
                                 POINTL point,
                                 DWORD* effect) override;

 private:
  DropTarget(HWND hwnd, InputDispatcher* input);
  ~DropTarget() = default;
  POINT ToClient(POINTL point) const;

  const HWND hwnd_;
  InputDispatcher* const input_;  // outlives the window's registration
  LONG references_ = 1;
  DWORD allowed_ = DROPEFFECT_NONE;  // what the source allows, OLE bits
  bool entered_ = false;             // the drag was let in
};

// What an OLE data object carries, as read-only drag data.
CefRefPtr<CefDragData> DragDataFromOle(IDataObject* object);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_DROP_TARGET_WIN_H_
