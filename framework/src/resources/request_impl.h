// The framework's request and upload-body objects. The engine fills them
// from what the browser reports and then locks them read-only before handing
// them to the application.

#ifndef CEF_SRC_RESOURCES_REQUEST_IMPL_H_
#define CEF_SRC_RESOURCES_REQUEST_IMPL_H_

#include <mutex>
#include <string>
#include <vector>

#include "include/cef_request.h"

// Request whose fields are read and written only under lock_; after SetReadOnly(true) the
// application's setters return without changing anything.
class CefRequestImpl : public CefRequest {
 public:
  CefRequestImpl();

  bool IsReadOnly() override;
  CefString GetURL() override;
  void SetURL(const CefString& url) override;
  CefString GetMethod() override;
  void SetMethod(const CefString& method) override;
  void SetReferrer(const CefString& referrer_url,
                   ReferrerPolicy policy) override;
  CefString GetReferrerURL() override;
  ReferrerPolicy GetReferrerPolicy() override;
  CefRefPtr<CefPostData> GetPostData() override;
  void SetPostData(CefRefPtr<CefPostData> postData) override;
  void GetHeaderMap(HeaderMap& headerMap) override;
  void SetHeaderMap(const HeaderMap& headerMap) override;
  CefString GetHeaderByName(const CefString& name) override;
  void SetHeaderByName(const CefString& name,
                       const CefString& value,
                       bool overwrite) override;
  void Set(const CefString& url,
           const CefString& method,
           CefRefPtr<CefPostData> postData,
           const HeaderMap& headerMap) override;
  int GetFlags() override;
  void SetFlags(int flags) override;
  CefString GetFirstPartyForCookies() override;
  void SetFirstPartyForCookies(const CefString& url) override;
  ResourceType GetResourceType() override;
  TransitionType GetTransitionType() override;
  uint64_t GetIdentifier() override;
  CefString GetInitiator() override;
  void SetInitiator(const CefString& initiator) override;

  // Engine side: what the application can only read.
  void SetResourceType(ResourceType type);
  void SetTransitionType(TransitionType type);
  void SetIdentifier(uint64_t identifier);

  // Locks the request, and its upload body, against further changes. The
  // engine does this before handing the request to the application.
  void SetReadOnly(bool read_only);

 private:
  // Caller holds lock_.
  void SetHeaderMapLocked(const HeaderMap& headerMap);

  // Every method holds it for its whole body; SetHeaderMapLocked expects it to be held already.
  std::mutex lock_;
  // Checked by the application setters only; the engine setters and SetReadOnly itself still work
  // while it is set.
  bool read_only_ = false;
  CefString url_;
  CefString method_;
  CefString referrer_url_;
  ReferrerPolicy referrer_policy_ = REFERRER_POLICY_DEFAULT;
  // May be null, and is shared by reference count, so whoever created the body can keep changing
  // it unless a CefPostDataImpl is locked.
  CefRefPtr<CefPostData> post_data_;
  // Names keep the case they were given, and no entry is named Referer in any case.
  HeaderMap headers_;
  int flags_ = UR_FLAG_NONE;
  CefString first_party_for_cookies_;
  ResourceType resource_type_ = RT_SUB_RESOURCE;
  TransitionType transition_type_ = TT_EXPLICIT;
  uint64_t identifier_ = 0;
  CefString initiator_;

  IMPLEMENT_REFCOUNTING(CefRequestImpl);
  DISALLOW_COPY_AND_ASSIGN(CefRequestImpl);
};

// Upload body that keeps its elements in the order they were added, each element pointer at most
// once.
class CefPostDataImpl : public CefPostData {
 public:
  CefPostDataImpl() = default;

  bool IsReadOnly() override;
  bool HasExcludedElements() override;
  size_t GetElementCount() override;
  void GetElements(ElementVector& elements) override;
  bool RemoveElement(CefRefPtr<CefPostDataElement> element) override;
  bool AddElement(CefRefPtr<CefPostDataElement> element) override;
  void RemoveElements() override;

  // Engine side.
  void SetHasExcludedElements(bool excluded);
  // Also locks every element.
  void SetReadOnly(bool read_only);

 private:
  std::mutex lock_;
  bool read_only_ = false;
  // Only the engine sets this; read_only_ does not stop it.
  bool has_excluded_elements_ = false;
  ElementVector elements_;

  IMPLEMENT_REFCOUNTING(CefPostDataImpl);
  DISALLOW_COPY_AND_ASSIGN(CefPostDataImpl);
};

// One part of a body: empty, a file name, or a copy of some bytes.
class CefPostDataElementImpl : public CefPostDataElement {
 public:
  CefPostDataElementImpl() = default;

  bool IsReadOnly() override;
  void SetToEmpty() override;
  void SetToFile(const CefString& fileName) override;
  void SetToBytes(size_t size, const void* bytes) override;
  cef_postdataelement_type_t GetType() override;
  CefString GetFile() override;
  size_t GetBytesCount() override;
  size_t GetBytes(size_t size, void* bytes) override;

  // Called by CefPostDataImpl::SetReadOnly; it takes only this element's lock.
  void SetReadOnly(bool read_only);

 private:
  std::mutex lock_;
  bool read_only_ = false;
  // PDE_TYPE_FILE goes with a non-empty file_ or PDE_TYPE_BYTES with bytes_; the other field is
  // always cleared.
  cef_postdataelement_type_t type_ = PDE_TYPE_EMPTY;
  CefString file_;
  // The element's own copy from SetToBytes, so the caller's buffer may be freed once the call
  // returns.
  std::vector<char> bytes_;

  IMPLEMENT_REFCOUNTING(CefPostDataElementImpl);
  DISALLOW_COPY_AND_ASSIGN(CefPostDataElementImpl);
};

#endif  // CEF_SRC_RESOURCES_REQUEST_IMPL_H_
