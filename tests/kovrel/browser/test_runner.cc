#include "tests/kovrel/browser/test_runner.h"

#include "tests/kovrel/browser/scheme_handler.h"

namespace client {
namespace test_runner {

void RegisterSchemes() {
  scheme_handler::RegisterSchemeHandlerFactory();
}

}  // namespace test_runner
}  // namespace client
