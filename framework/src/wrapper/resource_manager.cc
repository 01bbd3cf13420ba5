/*
 * Routes each resource request through an ordered chain of providers on the IO thread, offering it
 * to one provider at a time until one answers with a handler, one stops it, or all decline.
 * OnBeforeResourceLoad builds a Pending record and AskFrom walks the chain. A provider that takes
 * an offer answers later through Request::Continue or Stop, which post to OnAnswer; answers whose
 * ticket no longer matches are dropped there. Handlers are parked by request identifier until
 * GetResourceHandler takes them. Removal only marks entries, Scope erases them when the outermost
 * call ends, and requests held by removed providers move on to the next live entry.
 */
#include "include/wrapper/cef_resource_manager.h"

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <vector>

#include "include/base/cef_weak_ptr.h"
#include "include/cef_browser.h"
#include "include/wrapper/cef_closure_task.h"
#include "wrapper/resource_paths.h"
#include "wrapper/resource_providers.h"

// Everything below runs on the IO thread, except Request's answers, which
// hop there.

namespace {

// A plain function, so it can be bound into a MimeTypeResolver when no resolver was set.
std::string DefaultMimeTypeResolver(const std::string& url) {
  return cef_wrapper::DefaultMimeType(url);
}

}  // namespace

class CefResourceManager::Impl {
 public:
  // One link of the chain; removed entries stay in the list, skipped by FirstLive, until Sweep
  // erases them.
  struct Entry {
    std::unique_ptr<Provider> provider;
    int order;
    std::string identifier;
    bool removed = false;
  };
  typedef std::list<Entry> EntryList;

  // One request on its way through the providers.
  struct Pending {
    // Fixed when the request arrives; read on any thread.
    std::string url;
    CefRefPtr<CefBrowser> browser;
    CefRefPtr<CefFrame> frame;
    CefRefPtr<CefRequest> request;
    UrlFilter url_filter;
    MimeTypeResolver mime_type_resolver;
    base::WeakPtr<Impl> impl;

    // IO thread.
    CefRefPtr<CefRequestCallback> callback;
    // The entry the request was last offered to; AskFrom and RemoveProviders continue from
    // std::next of it.
    EntryList::iterator current;
    // Which offer an answer belongs to; answers to older offers are stale.
    uint64_t ticket = 0;
    // Kept so that a cancellation hands the provider the same Request object it was offered.
    scoped_refptr<Request> offered;
  };

  // Keeps provider calls from seeing entries vanish under them: removed
  // entries are only erased when the outermost call into the manager ends.
  class Scope {
   public:
    explicit Scope(Impl* impl) : impl_(impl) { ++impl_->depth_; }
    ~Scope() {
      if (--impl_->depth_ == 0)
        impl_->Sweep();
    }

   private:
    Impl* impl_;
  };

  // Setting depth_ to 1 means a Scope opened by a provider during teardown drops back to 1, not 0,
  // so Sweep never runs while the list is being torn down.
  ~Impl() {
    depth_ = 1;  // no sweeping while providers hear about the end
    // Swapped out first so calls made by providers while hearing of the cancellation cannot change
    // the set being walked.
    std::set<std::shared_ptr<Pending>> held;
    held.swap(held_);
    for (const std::shared_ptr<Pending>& pending : held) {
      pending->ticket = 0;
      pending->current->provider->OnRequestCanceled(pending->offered);
      pending->offered = nullptr;
      pending->callback->Cancel();
    }
    providers_.clear();
  }

  void AddProvider(std::unique_ptr<Provider> provider,
                   int order,
                   const std::string& identifier) {
    Scope scope(this);
    // After every entry of the same or a lower order: equal orders keep the
    // order they were added in.
    auto it = providers_.begin();
    // Orders 0, 5, 5, 10 and a new order 5: the loop stops at 10, so the new entry lands after
    // both 5s.
    while (it != providers_.end() && it->order <= order)
      ++it;
    providers_.insert(it, Entry{std::move(provider), order, identifier});
  }

  // A null identifier matches every entry. Entries are only marked here; requests held by a marked
  // provider are canceled there and offered to the next live entry.
  void RemoveProviders(const std::string* identifier) {
    Scope scope(this);
    bool any = false;
    for (Entry& entry : providers_) {
      if (!entry.removed && (!identifier || entry.identifier == *identifier)) {
        entry.removed = true;
        any = true;
      }
    }
    // Nothing newly marked, so no held request can be sitting at a removed entry.
    if (!any)
      return;
    // Collected first, because OnRequestCanceled and AskFrom both change held_.
    std::vector<std::shared_ptr<Pending>> moved;
    for (const std::shared_ptr<Pending>& pending : held_) {
      if (pending->current->removed)
        moved.push_back(pending);
    }
    for (const std::shared_ptr<Pending>& pending : moved) {
      held_.erase(pending);
      // A zero ticket makes OnAnswer ignore anything the removed provider still posts.
      pending->ticket = 0;
      pending->current->provider->OnRequestCanceled(pending->offered);
    }
    // The removed entry's iterator is still valid here: Sweep waits for this call's Scope to end.
    for (const std::shared_ptr<Pending>& pending : moved)
      AskFrom(pending, std::next(pending->current));
  }

  cef_return_value_t OnBeforeResourceLoad(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      CefRefPtr<CefRequest> request,
      CefRefPtr<CefRequestCallback> callback) {
    Scope scope(this);
    // No live provider: the load goes on at once and |callback| is never kept.
    auto first = FirstLive(providers_.begin());
    if (first == providers_.end())
      return RV_CONTINUE;
    auto pending = std::make_shared<Pending>();
    const std::string url = request->GetURL().ToString();
    pending->url = cef_wrapper::StripQueryAndFragment(
        url_filter_.is_null() ? url : url_filter_.Run(url));
    pending->browser = browser;
    pending->frame = frame;
    pending->request = request;
    pending->url_filter = url_filter_;
    // Copied per request, so a later SetMimeTypeResolver or SetUrlFilter only affects requests
    // that arrive afterwards.
    pending->mime_type_resolver =
        mime_type_resolver_.is_null()
            ? MimeTypeResolver(&DefaultMimeTypeResolver)
            : mime_type_resolver_;
    // Posted answers reach the manager through this weak pointer and are dropped once the Impl is
    // gone.
    pending->impl = weak_factory_.GetWeakPtr();
    pending->callback = callback;
    AskFrom(pending, first);
    // The browser waits until Finish calls Continue(true) on |callback|.
    return RV_CONTINUE_ASYNC;
  }

  // One-shot: the handler is removed, so a second call for the same identifier returns null.
  CefRefPtr<CefResourceHandler> TakeHandler(uint64_t request_id) {
    auto it = handlers_.find(request_id);
    if (it == handlers_.end())
      return nullptr;
    CefRefPtr<CefResourceHandler> handler = it->second;
    handlers_.erase(it);
    return handler;
  }

  // A provider's answer to the offer |ticket|.
  void OnAnswer(const std::shared_ptr<Pending>& pending,
                uint64_t ticket,
                CefRefPtr<CefResourceHandler> handler,
                bool stop) {
    Scope scope(this);
    // Drops an answer when the offer was withdrawn (ticket 0), is older than the current offer, or
    // the request is no longer held. Ticket 3 goes to A, A is removed, B gets ticket 4: A's late
    // answer with 3 is ignored.
    if (ticket == 0 || pending->ticket != ticket || !held_.count(pending))
      return;
    held_.erase(pending);
    pending->ticket = 0;
    pending->offered = nullptr;
    // A handler or Stop ends the walk; Continue(nullptr) passes the request to the next live
    // provider.
    if (stop || handler)
      Finish(pending, handler);
    else
      AskFrom(pending, std::next(pending->current));
  }

  UrlFilter url_filter_;
  MimeTypeResolver mime_type_resolver_;

 private:
  EntryList::iterator FirstLive(EntryList::iterator it) {
    while (it != providers_.end() && it->removed)
      ++it;
    return it;
  }

  void AskFrom(const std::shared_ptr<Pending>& pending, EntryList::iterator it);

  // The handler is stored for GetResourceHandler under the request's identifier. The callback is
  // cleared before Continue so no later path can continue the same load twice.
  void Finish(const std::shared_ptr<Pending>& pending,
              CefRefPtr<CefResourceHandler> handler) {
    if (handler)
      handlers_[pending->request->GetIdentifier()] = handler;
    CefRefPtr<CefRequestCallback> callback = pending->callback;
    pending->callback = nullptr;
    if (callback)
      callback->Continue(true);
  }

  // Runs only from the outermost Scope, when no provider call is walking the list.
  void Sweep() {
    for (auto it = providers_.begin(); it != providers_.end();) {
      if (it->removed)
        it = providers_.erase(it);
      else
        ++it;
    }
  }

  EntryList providers_;
  // Requests a provider has taken and not yet answered.
  std::set<std::shared_ptr<Pending>> held_;
  // Answers waiting for GetResourceHandler, by request identifier.
  std::map<uint64_t, CefRefPtr<CefResourceHandler>> handlers_;
  // Starts at 1 so that 0 can mean "no open offer".
  uint64_t next_ticket_ = 1;
  // Nesting depth of Scope objects; Sweep runs when it returns to 0.
  int depth_ = 0;
  base::WeakPtrFactory<Impl> weak_factory_{this};
};

// Shared by one offer and the answers it posts. The flag is atomic because Continue and Stop may
// be called on any thread, as from the file thread in the directory provider.
struct CefResourceManager::Request::State {
  std::shared_ptr<Impl::Pending> pending;
  uint64_t ticket = 0;
  // Only the first answer counts.
  std::atomic<bool> answered{false};
};

// Each live entry from |it| gets a fresh ticket and Request. The request is put in held_ before
// OnRequest, so a removal inside OnRequest can find it and move it on.
void CefResourceManager::Impl::AskFrom(const std::shared_ptr<Pending>& pending,
                                       EntryList::iterator it) {
  for (it = FirstLive(it); it != providers_.end(); it = FirstLive(++it)) {
    const uint64_t ticket = next_ticket_++;
    auto state = std::make_shared<Request::State>();
    state->pending = pending;
    state->ticket = ticket;
    // A new Request per offer, so each carries its own ticket and answered flag.
    scoped_refptr<Request> offer(new Request(state));
    pending->current = it;
    pending->ticket = ticket;
    pending->offered = offer;
    held_.insert(pending);
    const bool taken = it->provider->OnRequest(offer);
    // While in OnRequest the provider may have answered (the answer is
    // queued and finds this offer), or been removed, which moved the
    // request on already.
    if (pending->ticket != ticket)
      return;
    // Taken: the provider will answer later through Continue or Stop.
    if (taken)
      return;
    // Declined: the offer is withdrawn before trying the next entry.
    held_.erase(pending);
    pending->ticket = 0;
    pending->offered = nullptr;
  }
  // Reached when every live entry declined; the load continues with no handler stored.
  Finish(pending, nullptr);
}

CefResourceManager::Request::Request(std::shared_ptr<State> state)
    : state_(std::move(state)) {}

CefResourceManager::Request::~Request() {}

// These accessors only read fields fixed on arrival, so providers may call them off the IO thread.
std::string CefResourceManager::Request::url() const {
  return state_->pending->url;
}

CefRefPtr<CefBrowser> CefResourceManager::Request::browser() const {
  return state_->pending->browser;
}

CefRefPtr<CefFrame> CefResourceManager::Request::frame() const {
  return state_->pending->frame;
}

CefRefPtr<CefRequest> CefResourceManager::Request::request() const {
  return state_->pending->request;
}

CefResourceManager::UrlFilter CefResourceManager::Request::url_filter() const {
  return state_->pending->url_filter;
}

CefResourceManager::MimeTypeResolver
CefResourceManager::Request::mime_type_resolver() const {
  return state_->pending->mime_type_resolver;
}

namespace {

// Posts |answer| to the IO thread.
template <typename Answer>
void PostAnswer(Answer answer) {
  CefPostTask(TID_IO, base::Closure(std::move(answer)));
}

}  // namespace

void CefResourceManager::Request::Continue(
    CefRefPtr<CefResourceHandler> handler) {
  // exchange returns the old value: after Continue, a later Stop or Continue finds true and does
  // nothing.
  if (state_->answered.exchange(true))
    return;
  std::shared_ptr<State> state = state_;
  // Always by posting, also on the IO thread: a provider that answers from
  // inside OnRequest must not find the manager in the middle of asking it.
  PostAnswer([state, handler] {
    // The weak pointer is checked on the IO thread, where it was made; a destroyed manager yields
    // null and the answer is dropped.
    if (Impl* impl = state->pending->impl.get())
      impl->OnAnswer(state->pending, state->ticket, handler, false);
  });
}

// Stop finishes the request with no handler and skips the providers after this one.
void CefResourceManager::Request::Stop() {
  if (state_->answered.exchange(true))
    return;
  std::shared_ptr<State> state = state_;
  PostAnswer([state] {
    if (Impl* impl = state->pending->impl.get())
      impl->OnAnswer(state->pending, state->ticket, nullptr, true);
  });
}

CefResourceManager::CefResourceManager() : impl_(new Impl()) {}

CefResourceManager::~CefResourceManager() {}

namespace {

// Runs |work| now on the IO thread, or later there, keeping |manager|.
void OnIoThread(CefRefPtr<CefResourceManager> manager,
                std::function<void()> work) {
  // Already on the IO thread: runs inline. Otherwise the posted task holds |manager|, which owns
  // the Impl that |work| uses.
  if (CefCurrentlyOn(TID_IO)) {
    work();
    return;
  }
  CefPostTask(TID_IO, base::Closure([manager, work] { work(); }));
}

}  // namespace

void CefResourceManager::AddContentProvider(const std::string& url,
                                            const std::string& content,
                                            const std::string& mime_type,
                                            int order,
                                            const std::string& identifier) {
  // release hands the raw pointer to AddProvider, which takes ownership.
  AddProvider(
      cef_wrapper::CreateContentProvider(url, content, mime_type).release(),
      order, identifier);
}

void CefResourceManager::AddDirectoryProvider(const std::string& url_path,
                                              const std::string& directory_path,
                                              int order,
                                              const std::string& identifier) {
  AddProvider(
      cef_wrapper::CreateDirectoryProvider(url_path, directory_path).release(),
      order, identifier);
}

void CefResourceManager::AddArchiveProvider(const std::string& url_path,
                                            const std::string& archive_path,
                                            const std::string& password,
                                            int order,
                                            const std::string& identifier) {
  AddProvider(
      cef_wrapper::CreateArchiveProvider(url_path, archive_path).release(),
      order, identifier);
}

// A null provider is ignored.
void CefResourceManager::AddProvider(Provider* provider,
                                     int order,
                                     const std::string& identifier) {
  if (!provider)
    return;
  // Owned from here on, also if the IO thread never runs the task.
  auto owned = std::make_shared<std::unique_ptr<Provider>>(provider);
  Impl* impl = impl_.get();
  OnIoThread(this, [impl, owned, order, identifier] {
    impl->AddProvider(std::move(*owned), order, identifier);
  });
}

void CefResourceManager::RemoveProviders(const std::string& identifier) {
  Impl* impl = impl_.get();
  // |identifier| is captured by value, so the pointer passed to Impl points into the closure for
  // the whole call.
  OnIoThread(this, [impl, identifier] { impl->RemoveProviders(&identifier); });
}

void CefResourceManager::RemoveAllProviders() {
  Impl* impl = impl_.get();
  OnIoThread(this, [impl] { impl->RemoveProviders(nullptr); });
}

void CefResourceManager::SetMimeTypeResolver(const MimeTypeResolver& resolver) {
  Impl* impl = impl_.get();
  OnIoThread(this, [impl, resolver] { impl->mime_type_resolver_ = resolver; });
}

void CefResourceManager::SetUrlFilter(const UrlFilter& filter) {
  Impl* impl = impl_.get();
  OnIoThread(this, [impl, filter] { impl->url_filter_ = filter; });
}

cef_return_value_t CefResourceManager::OnBeforeResourceLoad(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    CefRefPtr<CefRequest> request,
    CefRefPtr<CefRequestCallback> callback) {
  CEF_REQUIRE_IO_THREAD();
  return impl_->OnBeforeResourceLoad(browser, frame, request, callback);
}

CefRefPtr<CefResourceHandler> CefResourceManager::GetResourceHandler(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    CefRefPtr<CefRequest> request) {
  CEF_REQUIRE_IO_THREAD();
  // The handler was stored by Finish while the request was held back in OnBeforeResourceLoad.
  return impl_->TakeHandler(request->GetIdentifier());
}
