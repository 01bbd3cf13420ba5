// Answers resource requests from an ordered list of providers. A client's
// resource request handler hands its OnBeforeResourceLoad and
// GetResourceHandler calls to the manager:
//
//   ReturnValue OnBeforeResourceLoad(browser, frame, request, callback) {
//     return resource_manager_->OnBeforeResourceLoad(browser, frame,
//                                                    request, callback);
//   }
//   CefRefPtr<CefResourceHandler> GetResourceHandler(browser, frame,
//                                                    request) {
//     return resource_manager_->GetResourceHandler(browser, frame, request);
//   }
//
// For each request the providers are asked in ascending order (equal orders
// in the order they were added) on the IO thread. A provider either passes
// (OnRequest returns false) or takes the request and later, from any thread,
// calls Continue with a handler (the answer), Continue with null (pass to
// the next provider) or Stop (ask no further provider). When no provider
// answers, the manager supplies no handler and the request goes on as if the
// manager were not there: to the scheme's handler factory or the network.
//
// The URL the providers see (Request::url) is the request's URL passed
// through the URL filter, then stripped of its query and fragment. The
// request itself keeps the URL the page used (for the application's custom
// schemes, their own URLs).

#ifndef CEF_INCLUDE_WRAPPER_CEF_RESOURCE_MANAGER_H_
#define CEF_INCLUDE_WRAPPER_CEF_RESOURCE_MANAGER_H_

#include <memory>
#include <string>

#include "include/base/cef_callback.h"
#include "include/base/cef_ref_counted.h"
#include "include/cef_request.h"
#include "include/cef_request_callback.h"
#include "include/cef_resource_handler.h"
#include "include/cef_resource_request_handler.h"
#include "include/wrapper/cef_helpers.h"

class CefBrowser;
class CefFrame;

// Created on any thread; destroyed on the IO thread. Every method may be
// called on any thread except OnBeforeResourceLoad and GetResourceHandler,
// which belong to the IO thread. Changes made from other threads take
// effect on the IO thread in the order they were made.
class CefResourceManager
    : public base::RefCountedThreadSafe<CefResourceManager,
                                        CefDeleteOnIOThread> {
 public:
  // Maps a request's URL to the URL the providers see.
  typedef base::Callback<std::string(const std::string& url)> UrlFilter;

  // The MIME type for a URL (as the providers see it). The default takes
  // the type from the URL's extension and falls back to "text/html".
  typedef base::Callback<std::string(const std::string& url)> MimeTypeResolver;

  // One request as offered to one provider. Each provider gets an object of
  // its own; only the provider that took it (OnRequest returned true) may
  // answer it, once.
  class Request : public base::RefCountedThreadSafe<Request> {
   public:
    // The filtered URL, without query or fragment.
    std::string url() const;

    CefRefPtr<CefBrowser> browser() const;
    CefRefPtr<CefFrame> frame() const;
    // The request as the page made it. Changes are seen by the providers
    // asked after this one and by the network.
    CefRefPtr<CefRequest> request() const;

    // The manager's settings when the request arrived.
    UrlFilter url_filter() const;
    MimeTypeResolver mime_type_resolver() const;

    // Answers with |handler|, or with null passes the request to the next
    // provider. Any thread.
    void Continue(CefRefPtr<CefResourceHandler> handler);

    // No further provider is asked and the manager supplies no handler.
    // Any thread.
    void Stop();

   private:
    friend class CefResourceManager;
    friend class base::RefCountedThreadSafe<Request>;
    struct State;

    explicit Request(std::shared_ptr<State> state);
    ~Request();

    const std::shared_ptr<State> state_;

    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
  };

  // Called on the IO thread only. Owned by the manager, which deletes it on
  // the IO thread when it is removed or the manager goes away.
  class Provider {
   public:
    // True to take |request| and answer it (now or later) with Continue or
    // Stop; false to pass it on at once.
    virtual bool OnRequest(scoped_refptr<Request> request) = 0;

    // A request this provider took and has not answered will not be
    // answered by it: the provider is being removed or the manager is going
    // away. Drop |request|; calls on it are ignored from now on.
    virtual void OnRequestCanceled(scoped_refptr<Request> request) {}

    virtual ~Provider() {}
  };

  CefResourceManager();

  // Answers the URL |url| (query and fragment are ignored) with |content|.
  // An empty |mime_type| asks the MIME type resolver.
  void AddContentProvider(const std::string& url,
                          const std::string& content,
                          const std::string& mime_type,
                          int order,
                          const std::string& identifier);

  // Answers URLs below |url_path| with the file of the same relative path
  // below |directory_path|; the URL's escapes are decoded first. Paths that
  // would leave the directory ("..", drive or stream names, absolute paths)
  // and files that cannot be opened are passed on to the next provider.
  void AddDirectoryProvider(const std::string& url_path,
                            const std::string& directory_path,
                            int order,
                            const std::string& identifier);

  // Would answer URLs below |url_path| from a zip archive. Archives are not
  // supported by this build: adding one logs an error and the provider
  // passes every request on.
  void AddArchiveProvider(const std::string& url_path,
                          const std::string& archive_path,
                          const std::string& password,
                          int order,
                          const std::string& identifier);

  // Adds an application provider; the manager takes ownership.
  void AddProvider(Provider* provider,
                   int order,
                   const std::string& identifier);

  // Removes and deletes every provider added with |identifier|. Requests
  // they hold get OnRequestCanceled and move on to the next provider.
  void RemoveProviders(const std::string& identifier);
  void RemoveAllProviders();

  // An empty callback restores the default.
  void SetMimeTypeResolver(const MimeTypeResolver& resolver);
  // An empty callback restores the default, which leaves URLs unchanged.
  void SetUrlFilter(const UrlFilter& filter);

  // IO thread. RV_CONTINUE without providers; otherwise RV_CONTINUE_ASYNC,
  // and |callback| continues the request once the providers are done.
  cef_return_value_t OnBeforeResourceLoad(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      CefRefPtr<CefRequest> request,
      CefRefPtr<CefRequestCallback> callback);

  // IO thread. The handler a provider answered |request| with, or null.
  CefRefPtr<CefResourceHandler> GetResourceHandler(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      CefRefPtr<CefRequest> request);

 private:
  friend struct CefDeleteOnThread<TID_IO>;
  class Impl;

  // Requests that providers still hold are cancelled.
  ~CefResourceManager();

  // IO thread only.
  const std::unique_ptr<Impl> impl_;

  CefResourceManager(const CefResourceManager&) = delete;
  CefResourceManager& operator=(const CefResourceManager&) = delete;
};

#endif  // CEF_INCLUDE_WRAPPER_CEF_RESOURCE_MANAGER_H_
