/*
 * Handlers for misused callbacks: each logs a fatal error, then loops forever, so neither ever
 * returns.
 */
#include "include/base/cef_bind.h"
#include "include/base/cef_logging.h"

namespace base {
namespace cef_internal {

void OnNullCallbackRun() {
  LOG(FATAL) << "Run() called on a null callback";
  for (;;) {
  }
}

void OnPassedValueReused() {
  LOG(FATAL) << "A callback holding a passed value ran more than once";
  for (;;) {
  }
}

}  // namespace cef_internal
}  // namespace base
