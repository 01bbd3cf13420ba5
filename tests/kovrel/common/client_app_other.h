#ifndef KOVREL_COMMON_CLIENT_APP_OTHER_H_
#define KOVREL_COMMON_CLIENT_APP_OTHER_H_

#include "tests/kovrel/common/client_app.h"

namespace client {

// Application object of the sub-processes that are neither the browser nor a
// renderer (GPU, utilities): they need nothing beyond the shared scheme.
class ClientAppOther : public ClientApp {
 public:
  ClientAppOther();

 private:
  IMPLEMENT_REFCOUNTING(ClientAppOther);
  DISALLOW_COPY_AND_ASSIGN(ClientAppOther);
};

}  // namespace client

#endif  // KOVREL_COMMON_CLIENT_APP_OTHER_H_
