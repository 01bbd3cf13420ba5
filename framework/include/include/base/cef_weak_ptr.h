#ifndef CEF_INCLUDE_BASE_CEF_WEAK_PTR_H_
#define CEF_INCLUDE_BASE_CEF_WEAK_PTR_H_

#include <atomic>
#include <memory>

// Weak pointers for work that must not outlive its target: a task bound to
// a WeakPtr receiver (base::Bind(&Foo::Bar, weak_ptr)) does nothing once the
// target is gone. Invalidate on the thread that uses the target; a WeakPtr
// only says whether the target still exists, it does not keep it alive.
//
//   class Foo {
//     base::WeakPtrFactory<Foo> weak_factory_{this};  // last member
//   };

namespace base {

namespace cef_internal {
struct WeakReferenceFlag {
  std::atomic<bool> valid{true};
};
}  // namespace cef_internal

template <typename T>
class WeakPtr {
 public:
  WeakPtr() : ptr_(nullptr) {}
  WeakPtr(std::nullptr_t) : ptr_(nullptr) {}
  template <typename U>
  WeakPtr(const WeakPtr<U>& other) : ptr_(other.ptr_), flag_(other.flag_) {}

  // Null once the target has been invalidated.
  T* get() const { return flag_ && flag_->valid ? ptr_ : nullptr; }
  T& operator*() const { return *get(); }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

  void reset() {
    ptr_ = nullptr;
    flag_.reset();
  }

 private:
  template <typename U>
  friend class WeakPtr;
  template <typename U>
  friend class WeakPtrFactory;

  WeakPtr(T* ptr, std::shared_ptr<cef_internal::WeakReferenceFlag> flag)
      : ptr_(ptr), flag_(std::move(flag)) {}

  T* ptr_;
  std::shared_ptr<cef_internal::WeakReferenceFlag> flag_;
};

template <typename T>
class WeakPtrFactory {
 public:
  explicit WeakPtrFactory(T* ptr) : ptr_(ptr) {}
  ~WeakPtrFactory() { InvalidateWeakPtrs(); }

  WeakPtr<T> GetWeakPtr() {
    if (!flag_)
      flag_ = std::make_shared<cef_internal::WeakReferenceFlag>();
    return WeakPtr<T>(ptr_, flag_);
  }

  // Every WeakPtr handed out so far becomes null.
  void InvalidateWeakPtrs() {
    if (flag_) {
      flag_->valid = false;
      flag_.reset();
    }
  }

  bool HasWeakPtrs() const { return flag_ && flag_.use_count() > 1; }

 private:
  T* ptr_;
  std::shared_ptr<cef_internal::WeakReferenceFlag> flag_;

  WeakPtrFactory(const WeakPtrFactory&) = delete;
  WeakPtrFactory& operator=(const WeakPtrFactory&) = delete;
};

}  // namespace base

#endif  // CEF_INCLUDE_BASE_CEF_WEAK_PTR_H_
