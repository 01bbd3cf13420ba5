/*
 * Implements the request, upload body and body element objects, each guarding its fields with its
 * own mutex so callers on any thread see consistent values. The setters the application can reach
 * do nothing once read_only_ is set, while the engine setters for resource type, transition type,
 * identifier and excluded elements ignore the flag. SetReadOnly on a request passes the flag to
 * its body, and the body passes it to each element, so one call locks or unlocks the whole tree.
 * Header maps go through the case-insensitive helpers and never keep a Referer entry, which leaves
 * the referrer to SetReferrer.
 */
#include "resources/request_impl.h"

#include <algorithm>
#include <cstring>

#include "resources/header_map.h"

// static
CefRefPtr<CefRequest> CefRequest::Create() {
  return new CefRequestImpl();
}

// A new request reports GET, and because SetMethod and Set both refuse an empty method, method_ is
// never empty.
CefRequestImpl::CefRequestImpl() : method_("GET") {}

bool CefRequestImpl::IsReadOnly() {
  std::lock_guard<std::mutex> guard(lock_);
  return read_only_;
}

CefString CefRequestImpl::GetURL() {
  std::lock_guard<std::mutex> guard(lock_);
  return url_;
}

void CefRequestImpl::SetURL(const CefString& url) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!read_only_)
    url_ = url;
}

CefString CefRequestImpl::GetMethod() {
  std::lock_guard<std::mutex> guard(lock_);
  return method_;
}

void CefRequestImpl::SetMethod(const CefString& method) {
  std::lock_guard<std::mutex> guard(lock_);
  // An empty method is ignored, so the previous one stays.
  if (!read_only_ && !method.empty())
    method_ = method;
}

void CefRequestImpl::SetReferrer(const CefString& referrer_url,
                                 ReferrerPolicy policy) {
  std::lock_guard<std::mutex> guard(lock_);
  if (read_only_)
    return;
  referrer_url_ = referrer_url;
  referrer_policy_ = policy;
}

CefString CefRequestImpl::GetReferrerURL() {
  std::lock_guard<std::mutex> guard(lock_);
  return referrer_url_;
}

CefRequest::ReferrerPolicy CefRequestImpl::GetReferrerPolicy() {
  std::lock_guard<std::mutex> guard(lock_);
  return referrer_policy_;
}

CefRefPtr<CefPostData> CefRequestImpl::GetPostData() {
  std::lock_guard<std::mutex> guard(lock_);
  return post_data_;
}

void CefRequestImpl::SetPostData(CefRefPtr<CefPostData> postData) {
  std::lock_guard<std::mutex> guard(lock_);
  if (read_only_)
    return;
  // Clearing the body with null leaves the method alone, so a request switched to POST stays POST.
  post_data_ = postData;
  // A body cannot travel with GET; the browser would drop it silently.
  if (post_data_ && method_ == "GET")
    method_ = "POST";
}

void CefRequestImpl::GetHeaderMap(HeaderMap& headerMap) {
  std::lock_guard<std::mutex> guard(lock_);
  // The caller gets a copy taken under the lock, so later changes on either side do not reach the
  // other.
  headerMap = headers_;
}

void CefRequestImpl::SetHeaderMap(const HeaderMap& headerMap) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!read_only_)
    SetHeaderMapLocked(headerMap);
}

void CefRequestImpl::SetHeaderMapLocked(const HeaderMap& headerMap) {
  // Replaces rather than merges, so headers missing from |headerMap| are dropped; "referer" is
  // skipped in any letter case because HeaderNameEquals folds case.
  headers_.clear();
  for (const auto& entry : headerMap) {
    // The referrer has its own policy-aware setter; a header would bypass it.
    if (cef_resources::HeaderNameEquals(entry.first, "Referer"))
      continue;
    headers_.insert(entry);
  }
}

CefString CefRequestImpl::GetHeaderByName(const CefString& name) {
  std::lock_guard<std::mutex> guard(lock_);
  return cef_resources::FindHeader(headers_, name);
}

void CefRequestImpl::SetHeaderByName(const CefString& name,
                                     const CefString& value,
                                     bool overwrite) {
  std::lock_guard<std::mutex> guard(lock_);
  // An empty name is refused, and so is Referer in any case, for the same reason
  // SetHeaderMapLocked skips it.
  if (read_only_ || name.empty() ||
      cef_resources::HeaderNameEquals(name, "Referer")) {
    return;
  }
  // With |overwrite| false and an existing "accept", a new "Accept" is not added; with true, all
  // "accept" entries go and one entry is inserted under the new name's casing.
  cef_resources::SetHeader(headers_, name, value, overwrite);
}

void CefRequestImpl::Set(const CefString& url,
                         const CefString& method,
                         CefRefPtr<CefPostData> postData,
                         const HeaderMap& headerMap) {
  std::lock_guard<std::mutex> guard(lock_);
  if (read_only_)
    return;
  url_ = url;
  // An empty method is taken from the body: Set(url, "", body, map) gives POST, and a null body
  // gives GET; unlike SetPostData, a non-empty method is kept even with a body.
  method_ = method.empty() ? CefString(postData ? "POST" : "GET") : method;
  post_data_ = postData;
  SetHeaderMapLocked(headerMap);
}

int CefRequestImpl::GetFlags() {
  std::lock_guard<std::mutex> guard(lock_);
  return flags_;
}

void CefRequestImpl::SetFlags(int flags) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!read_only_)
    flags_ = flags;
}

CefString CefRequestImpl::GetFirstPartyForCookies() {
  std::lock_guard<std::mutex> guard(lock_);
  return first_party_for_cookies_;
}

void CefRequestImpl::SetFirstPartyForCookies(const CefString& url) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!read_only_)
    first_party_for_cookies_ = url;
}

CefRequest::ResourceType CefRequestImpl::GetResourceType() {
  std::lock_guard<std::mutex> guard(lock_);
  return resource_type_;
}

CefRequest::TransitionType CefRequestImpl::GetTransitionType() {
  std::lock_guard<std::mutex> guard(lock_);
  return transition_type_;
}

uint64_t CefRequestImpl::GetIdentifier() {
  std::lock_guard<std::mutex> guard(lock_);
  return identifier_;
}

CefString CefRequestImpl::GetInitiator() {
  std::lock_guard<std::mutex> guard(lock_);
  return initiator_;
}

void CefRequestImpl::SetInitiator(const CefString& initiator) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!read_only_)
    initiator_ = initiator;
}

void CefRequestImpl::SetResourceType(ResourceType type) {
  std::lock_guard<std::mutex> guard(lock_);
  // Engine setters skip the read_only_ check, so the engine can still fill these after the request
  // is locked.
  resource_type_ = type;
}

void CefRequestImpl::SetTransitionType(TransitionType type) {
  std::lock_guard<std::mutex> guard(lock_);
  transition_type_ = type;
}

void CefRequestImpl::SetIdentifier(uint64_t identifier) {
  std::lock_guard<std::mutex> guard(lock_);
  identifier_ = identifier;
}

void CefRequestImpl::SetReadOnly(bool read_only) {
  CefRefPtr<CefPostData> post_data;
  {
    std::lock_guard<std::mutex> guard(lock_);
    read_only_ = read_only;
    post_data = post_data_;
  }
  // Only bodies made by this framework can be locked; the engine never
  // attaches any other kind.
  if (post_data) {
    // Passing false unlocks the body as well, in the same way.
    if (auto* impl = dynamic_cast<CefPostDataImpl*>(post_data.get()))
      impl->SetReadOnly(read_only);
  }
}

// static
CefRefPtr<CefPostData> CefPostData::Create() {
  return new CefPostDataImpl();
}

bool CefPostDataImpl::IsReadOnly() {
  std::lock_guard<std::mutex> guard(lock_);
  return read_only_;
}

bool CefPostDataImpl::HasExcludedElements() {
  std::lock_guard<std::mutex> guard(lock_);
  return has_excluded_elements_;
}

size_t CefPostDataImpl::GetElementCount() {
  std::lock_guard<std::mutex> guard(lock_);
  return elements_.size();
}

void CefPostDataImpl::GetElements(ElementVector& elements) {
  std::lock_guard<std::mutex> guard(lock_);
  elements = elements_;
}

bool CefPostDataImpl::RemoveElement(CefRefPtr<CefPostDataElement> element) {
  std::lock_guard<std::mutex> guard(lock_);
  if (read_only_ || !element)
    return false;
  // Elements match by pointer, not by content; since AddElement refuses duplicates, at most one
  // entry can match.
  auto it = std::find(elements_.begin(), elements_.end(), element);
  if (it == elements_.end())
    return false;
  elements_.erase(it);
  return true;
}

bool CefPostDataImpl::AddElement(CefRefPtr<CefPostDataElement> element) {
  std::lock_guard<std::mutex> guard(lock_);
  if (read_only_ || !element)
    return false;
  // The same element twice would send its bytes twice.
  if (std::find(elements_.begin(), elements_.end(), element) !=
      elements_.end()) {
    return false;
  }
  elements_.push_back(element);
  return true;
}

void CefPostDataImpl::RemoveElements() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!read_only_)
    elements_.clear();
}

void CefPostDataImpl::SetHasExcludedElements(bool excluded) {
  std::lock_guard<std::mutex> guard(lock_);
  has_excluded_elements_ = excluded;
}

void CefPostDataImpl::SetReadOnly(bool read_only) {
  ElementVector elements;
  {
    std::lock_guard<std::mutex> guard(lock_);
    read_only_ = read_only;
    elements = elements_;
  }
  for (auto& element : elements) {
    if (auto* impl = dynamic_cast<CefPostDataElementImpl*>(element.get()))
      impl->SetReadOnly(read_only);
  }
}

// static
CefRefPtr<CefPostDataElement> CefPostDataElement::Create() {
  return new CefPostDataElementImpl();
}

bool CefPostDataElementImpl::IsReadOnly() {
  std::lock_guard<std::mutex> guard(lock_);
  return read_only_;
}

void CefPostDataElementImpl::SetToEmpty() {
  std::lock_guard<std::mutex> guard(lock_);
  if (read_only_)
    return;
  // Each SetTo call clears the other kind's data, so at most one of file_ and bytes_ is non-empty
  // and it agrees with type_.
  type_ = PDE_TYPE_EMPTY;
  file_.clear();
  bytes_.clear();
}

void CefPostDataElementImpl::SetToFile(const CefString& fileName) {
  std::lock_guard<std::mutex> guard(lock_);
  if (read_only_)
    return;
  type_ = PDE_TYPE_FILE;
  file_ = fileName;
  bytes_.clear();
}

void CefPostDataElementImpl::SetToBytes(size_t size, const void* bytes) {
  std::lock_guard<std::mutex> guard(lock_);
  if (read_only_)
    return;
  type_ = PDE_TYPE_BYTES;
  file_.clear();
  const char* begin = static_cast<const char*>(bytes);
  // A null pointer or a zero size still gives a BYTES element, only with no bytes.
  if (begin && size > 0)
    bytes_.assign(begin, begin + size);
  else
    bytes_.clear();
}

cef_postdataelement_type_t CefPostDataElementImpl::GetType() {
  std::lock_guard<std::mutex> guard(lock_);
  return type_;
}

CefString CefPostDataElementImpl::GetFile() {
  std::lock_guard<std::mutex> guard(lock_);
  return file_;
}

size_t CefPostDataElementImpl::GetBytesCount() {
  std::lock_guard<std::mutex> guard(lock_);
  return bytes_.size();
}

size_t CefPostDataElementImpl::GetBytes(size_t size, void* bytes) {
  std::lock_guard<std::mutex> guard(lock_);
  // Always copies from the start: with 10 stored bytes and |size| 4, it copies and returns 4, and
  // calling again returns the same 4; a null |bytes| returns 0.
  const size_t n = std::min(size, bytes_.size());
  if (n > 0 && bytes)
    std::memcpy(bytes, bytes_.data(), n);
  return bytes ? n : 0;
}

void CefPostDataElementImpl::SetReadOnly(bool read_only) {
  std::lock_guard<std::mutex> guard(lock_);
  // Elements hold no children, so only the flag changes; CefPostDataImpl::SetReadOnly reaches it
  // for every element in the body.
  read_only_ = read_only;
}
