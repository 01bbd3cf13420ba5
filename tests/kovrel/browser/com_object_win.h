// The reference count and interface lookup every OLE object the window
// hands to the system needs: one COM interface, counted across threads,
// deleted with its last reference.

#ifndef KOVREL_TESTS_KOVREL_BROWSER_COM_OBJECT_WIN_H_
#define KOVREL_TESTS_KOVREL_BROWSER_COM_OBJECT_WIN_H_

#include <windows.h>

namespace client {

template <class Interface, const IID* kInterfaceId>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object)
      return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, *kInterfaceId)) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return InterlockedIncrement(&ref_count_);
  }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&ref_count_);
    if (left == 0)
      delete this;
    return left;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  LONG ref_count_ = 0;
};

}  // namespace client

#endif  // KOVREL_TESTS_KOVREL_BROWSER_COM_OBJECT_WIN_H_
