// What every IAccessible object of the framework answers the same way: its
// identity, its reference count, and no IDispatch type information (screen
// readers call through the vtable). The page's elements and the Views
// controls derive from it and give only the IAccessible methods.

#ifndef KOVREL_FRAMEWORK_CORE_ACCESSIBLE_BASE_WIN_H_
#define KOVREL_FRAMEWORK_CORE_ACCESSIBLE_BASE_WIN_H_

#include <oleacc.h>
#include <windows.h>

#include <string>

namespace core {

// Spelled out: the static IID_IAccessible of the mingw-w64 libraries does
// not read as the interface id at run time.
inline const IID kAccessibleIid = {
    0x618736E0,
    0x3C3D,
    0x11CF,
    {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline const IID kDispatchIid = {
    0x00020400,
    0x0000,
    0x0000,
    {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline const IID kUnknownIid = {
    0x00000000,
    0x0000,
    0x0000,
    {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class AccessibleBase : public IAccessible {
 public:
  // IUnknown; a new object holds one reference, its creator's.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out)
      return E_POINTER;
    if (IsEqualIID(iid, kAccessibleIid) || IsEqualIID(iid, kDispatchIid) ||
        IsEqualIID(iid, kUnknownIid)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(::InterlockedIncrement(&refs_));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = ::InterlockedDecrement(&refs_);
    if (left == 0)
      delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count)
      *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE
  GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID,
                                   REFIID,
                                   LCID,
                                   WORD,
                                   DISPPARAMS*,
                                   VARIANT*,
                                   EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

 protected:
  AccessibleBase() = default;
  virtual ~AccessibleBase() = default;

 private:
  LONG refs_ = 1;
};

// A BSTR of |utf8| (empty, not null, for an empty text); null when out of
// memory. The caller frees it.
inline BSTR BstrFromUtf8(const std::string& utf8) {
  if (utf8.empty())
    return ::SysAllocString(L"");
  const int length = ::MultiByteToWideChar(
      CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  BSTR text = ::SysAllocStringLen(nullptr, static_cast<UINT>(length));
  if (text) {
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(),
                          static_cast<int>(utf8.size()), text, length);
  }
  return text;
}

}  // namespace core

#endif  // KOVREL_FRAMEWORK_CORE_ACCESSIBLE_BASE_WIN_H_
