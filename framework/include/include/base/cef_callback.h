#ifndef CEF_INCLUDE_BASE_CEF_CALLBACK_H_
#define CEF_INCLUDE_BASE_CEF_CALLBACK_H_

#include <functional>
#include <memory>
#include <utility>

#include "include/base/cef_callback_forward.h"

namespace base {
namespace cef_internal {
// Ends the process with a clear message; running a null callback is a
// programming error, not something to recover from.
[[noreturn]] void OnNullCallbackRun();
}  // namespace cef_internal

// A copyable, thread-safe handle to a bound function (see base::Bind).
// Copies share one bound state; the bound arguments are released when the
// last copy goes away.
template <typename R, typename... Args>
class Callback<R(Args...)> {
 public:
  typedef R RunType(Args...);
  typedef R ResultType;

  Callback() {}
  // Wraps any callable with this signature. Bind is the usual way to make
  // one; this is explicit so that overloads taking a task or a callback stay
  // unambiguous.
  explicit Callback(std::function<R(Args...)> fn)
      : state_(fn ? std::make_shared<const std::function<R(Args...)>>(
                        std::move(fn))
                  : nullptr) {}

  bool is_null() const { return !state_; }
  explicit operator bool() const { return !is_null(); }
  void Reset() { state_.reset(); }
  bool Equals(const Callback& other) const { return state_ == other.state_; }

  R Run(Args... args) const {
    if (!state_)
      cef_internal::OnNullCallbackRun();
    return (*state_)(std::forward<Args>(args)...);
  }

 private:
  std::shared_ptr<const std::function<R(Args...)>> state_;
};

}  // namespace base

#endif  // CEF_INCLUDE_BASE_CEF_CALLBACK_H_
