// The renderer process's way into its pages. Inside a native call the page
// is waiting for our answer, so work in the page travels with the answer
// ("need": the page does it and calls back with the result); outside calls
// it goes to the browser process, which runs it in the document.

#ifndef KOVREL_FRAMEWORK_RENDERER_PAGE_LINK_H_
#define KOVREL_FRAMEWORK_RENDERER_PAGE_LINK_H_

#include <string>
#include <vector>

#include "include/cef_v8.h"
#include "ipc/page_protocol.h"

namespace renderer {

class V8ContextImpl;

class PageLink {
 public:
  virtual ~PageLink() {}

  // The link of this process; null outside a renderer process (values held
  // here still work then, page objects do not).
  static PageLink* Get();
  static void Set(PageLink* link);

  // Runs |ops| in |context|'s document now and gives the last one's
  // result. False with |exception| when the page threw, is gone or cannot
  // be reached.
  virtual bool Run(V8ContextImpl* context,
                   const ipc::PageOps& ops,
                   ipc::PageValue* result,
                   std::string* exception) = 0;

  // Counts how often page script ran: what the page showed before is stale
  // once it changed.
  virtual int epoch() const = 0;

  // The context of the innermost native call or entered context.
  virtual CefRefPtr<V8ContextImpl> CurrentContext() = 0;
  virtual CefRefPtr<V8ContextImpl> EnteredContext() = 0;
  virtual void Enter(CefRefPtr<V8ContextImpl> context) = 0;
  virtual bool Exit(V8ContextImpl* context) = 0;

  // Numbers for native functions and for objects moving into a page.
  virtual int NextFunctionId() = 0;
  virtual long long NextObjectId() = 0;
};

}  // namespace renderer

#endif  // KOVREL_FRAMEWORK_RENDERER_PAGE_LINK_H_
