#ifndef KOVREL_BROWSER_OSR_ACCESSIBLE_WIN_H_
#define KOVREL_BROWSER_OSR_ACCESSIBLE_WIN_H_

#include <windows.h>

#include <oleacc.h>

#include <atomic>
#include <string>

namespace client {

class AxNode;

// The interface id spelled out: the import library's IID_IAccessible does
// not read correctly with this tool chain.
extern const IID kAxIidIAccessible;

// The MSAA role of a mirrored node's role name.
long AxMsaaRole(const std::string& role);

// The Active Accessibility object of one mirrored node. A screen reader may
// hold it after the node is gone; it then answers CO_E_OBJNOTCONNECTED (or
// E_INVALIDARG for the texts, the parent and the default action).
class AxAccessible : public IAccessible {
 public:
  explicit AxAccessible(AxNode* node);

  // The node is gone.
  void Disconnect() { node_ = nullptr; }

  // IUnknown:
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IDispatch:
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  STDMETHODIMP Invoke(DISPID,
                      REFIID,
                      LCID,
                      WORD,
                      DISPPARAMS*,
                      VARIANT*,
                      EXCEPINFO*,
                      UINT*) override;

  // IAccessible:
  STDMETHODIMP get_accParent(IDispatch** out) override;
  STDMETHODIMP get_accChildCount(long* count) override;
  STDMETHODIMP get_accChild(VARIANT child, IDispatch** out) override;
  STDMETHODIMP get_accName(VARIANT child, BSTR* out) override;
  STDMETHODIMP get_accValue(VARIANT child, BSTR* out) override;
  STDMETHODIMP get_accDescription(VARIANT child, BSTR* out) override;
  STDMETHODIMP get_accRole(VARIANT child, VARIANT* out) override;
  STDMETHODIMP get_accState(VARIANT child, VARIANT* out) override;
  STDMETHODIMP get_accHelp(VARIANT child, BSTR* out) override;
  STDMETHODIMP get_accHelpTopic(BSTR* file, VARIANT child, long* id) override;
  STDMETHODIMP get_accKeyboardShortcut(VARIANT child, BSTR* out) override;
  STDMETHODIMP get_accFocus(VARIANT* out) override;
  STDMETHODIMP get_accSelection(VARIANT* out) override;
  STDMETHODIMP get_accDefaultAction(VARIANT child, BSTR* out) override;
  STDMETHODIMP accSelect(long flags, VARIANT child) override;
  STDMETHODIMP accLocation(long* left,
                           long* top,
                           long* width,
                           long* height,
                           VARIANT child) override;
  STDMETHODIMP accNavigate(long direction,
                           VARIANT start,
                           VARIANT* out) override;
  STDMETHODIMP accHitTest(long x, long y, VARIANT* out) override;
  STDMETHODIMP accDoDefaultAction(VARIANT child) override;
  STDMETHODIMP put_accName(VARIANT child, BSTR name) override;
  STDMETHODIMP put_accValue(VARIANT child, BSTR value) override;

 private:
  virtual ~AxAccessible();

  AxNode* node_;
  std::atomic<ULONG> refs_;
};

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_ACCESSIBLE_WIN_H_
