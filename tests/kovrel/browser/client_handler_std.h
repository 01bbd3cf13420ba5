/*
 * Declares a ClientHandler subclass for windowed browsers. Both constructors pass false as the
 * base's second argument and forward everything else. The class adds only its own reference
 * counting and forbids copying.
 */
#ifndef KOVREL_BROWSER_CLIENT_HANDLER_STD_H_
#define KOVREL_BROWSER_CLIENT_HANDLER_STD_H_

#include "tests/kovrel/browser/client_handler.h"

namespace client {

// The client of windowed browsers: ClientHandler as it is, counted.
class StdClientHandler : public ClientHandler {
 public:
  StdClientHandler(Delegate* delegate, const std::string& startup_url)
      : ClientHandler(delegate, false, startup_url) {}
  StdClientHandler(Delegate* delegate,
                   const std::string& startup_url,
                   CefRefPtr<CefCommandLine> command_line)
      : ClientHandler(delegate, false, startup_url, command_line) {}

 private:
  // The object is deleted when its last CefRefPtr is released.
  IMPLEMENT_REFCOUNTING(StdClientHandler);
  DISALLOW_COPY_AND_ASSIGN(StdClientHandler);
};

}  // namespace client

#endif  // KOVREL_BROWSER_CLIENT_HANDLER_STD_H_
