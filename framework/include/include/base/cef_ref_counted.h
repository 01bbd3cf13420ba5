#ifndef CEF_INCLUDE_BASE_CEF_REF_COUNTED_H_
#define CEF_INCLUDE_BASE_CEF_REF_COUNTED_H_

#include <atomic>

#include "include/internal/cef_ptr.h"

namespace base {

template <class T>
struct DefaultRefCountedThreadSafeTraits;

// Reference counting for classes that are not framework interfaces but are
// shared across threads. Traits::Destruct decides where the object dies
// (for example: always on the main thread).
template <class T, typename Traits = DefaultRefCountedThreadSafeTraits<T>>
class RefCountedThreadSafe {
 public:
  void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
  void Release() const {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1)
      Traits::Destruct(static_cast<const T*>(this));
  }
  bool HasOneRef() const { return count_.load(std::memory_order_acquire) == 1; }
  bool HasAtLeastOneRef() const {
    return count_.load(std::memory_order_acquire) > 0;
  }

 protected:
  RefCountedThreadSafe() : count_(0) {}
  ~RefCountedThreadSafe() {}

 private:
  friend struct DefaultRefCountedThreadSafeTraits<T>;
  static void DeleteInternal(const T* x) { delete x; }

  mutable std::atomic<int> count_;
  RefCountedThreadSafe(const RefCountedThreadSafe&) = delete;
  RefCountedThreadSafe& operator=(const RefCountedThreadSafe&) = delete;
};

template <class T>
struct DefaultRefCountedThreadSafeTraits {
  static void Destruct(const T* x) {
    RefCountedThreadSafe<T, DefaultRefCountedThreadSafeTraits>::DeleteInternal(
        x);
  }
};

// Single-threaded variant.
template <class T>
class RefCounted {
 public:
  void AddRef() const { ++count_; }
  void Release() const {
    if (--count_ == 0)
      delete static_cast<const T*>(this);
  }
  bool HasOneRef() const { return count_ == 1; }

 protected:
  RefCounted() : count_(0) {}
  ~RefCounted() {}

 private:
  mutable int count_;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;
};

}  // namespace base

// Works with anything that has AddRef/Release, like CefRefPtr.
template <class T>
using scoped_refptr = CefRefPtr<T>;

#endif  // CEF_INCLUDE_BASE_CEF_REF_COUNTED_H_
