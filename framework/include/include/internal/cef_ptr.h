#ifndef CEF_INCLUDE_INTERNAL_CEF_PTR_H_
#define CEF_INCLUDE_INTERNAL_CEF_PTR_H_

#include <cstddef>
#include <type_traits>
#include <utility>

// Smart pointer for framework objects that count their own references
// (AddRef/Release). Holding a CefRefPtr keeps the object alive; the object
// deletes itself when the last reference is released.
//
// The implicit conversion to T* is kept on purpose: framework callers test
// pointers with `if (ptr)`, compare them with == and pass them where a raw
// pointer is expected.
//
// The reference operations are captured where the pointer is first taken
// from a T* (T is complete there). Copying, moving and destroying a
// CefRefPtr<T> therefore work where T is only declared, so interfaces can
// pass CefRefPtr<Forward> by value in inline default methods.
template <class T>
class CefRefPtr {
 public:
  typedef T element_type;

  CefRefPtr() : ptr_(nullptr), ops_(nullptr) {}
  CefRefPtr(std::nullptr_t) : ptr_(nullptr), ops_(nullptr) {}
  CefRefPtr(T* p) : ptr_(p), ops_(p ? GetOps() : nullptr) {
    if (ptr_)
      ops_->add_ref(ptr_);
  }
  CefRefPtr(const CefRefPtr<T>& r) : ptr_(r.ptr_), ops_(r.ops_) {
    if (ptr_)
      ops_->add_ref(ptr_);
  }
  CefRefPtr(CefRefPtr<T>&& r) noexcept : ptr_(r.ptr_), ops_(r.ops_) {
    r.ptr_ = nullptr;
    r.ops_ = nullptr;
  }
  template <typename U,
            typename = typename std::enable_if<
                std::is_convertible<U*, T*>::value>::type>
  CefRefPtr(const CefRefPtr<U>& r) : CefRefPtr(static_cast<T*>(r.get())) {}
  template <typename U,
            typename = typename std::enable_if<
                std::is_convertible<U*, T*>::value>::type>
  CefRefPtr(CefRefPtr<U>&& r) noexcept
      : ptr_(r.release()), ops_(ptr_ ? GetOps() : nullptr) {}

  ~CefRefPtr() {
    if (ptr_)
      ops_->release(ptr_);
  }

  T* get() const { return ptr_; }
  operator T*() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  T* operator->() const { return ptr_; }

  CefRefPtr<T>& operator=(T* p) {
    CefRefPtr<T> tmp(p);
    swap(tmp);
    return *this;
  }
  CefRefPtr<T>& operator=(std::nullptr_t) {
    reset();
    return *this;
  }
  CefRefPtr<T>& operator=(const CefRefPtr<T>& r) {
    // Copy first so that self-assignment is safe.
    CefRefPtr<T> tmp(r);
    swap(tmp);
    return *this;
  }
  CefRefPtr<T>& operator=(CefRefPtr<T>&& r) noexcept {
    CefRefPtr<T> tmp(std::move(r));
    swap(tmp);
    return *this;
  }
  template <typename U>
  CefRefPtr<T>& operator=(const CefRefPtr<U>& r) {
    return *this = static_cast<T*>(r.get());
  }
  template <typename U>
  CefRefPtr<T>& operator=(CefRefPtr<U>&& r) {
    CefRefPtr<T> tmp(std::move(r));
    swap(tmp);
    return *this;
  }

  void reset() {
    CefRefPtr<T> tmp;
    swap(tmp);
  }

  void swap(CefRefPtr<T>& r) noexcept {
    std::swap(ptr_, r.ptr_);
    std::swap(ops_, r.ops_);
  }

  // Gives up ownership of the reference without releasing it.
  T* release() {
    T* p = ptr_;
    ptr_ = nullptr;
    ops_ = nullptr;
    return p;
  }

 private:
  struct RefOps {
    void (*add_ref)(T*);
    void (*release)(T*);
  };
  static void DoAddRef(T* p) { p->AddRef(); }
  static void DoRelease(T* p) { p->Release(); }
  static const RefOps* GetOps() {
    static const RefOps ops = {&DoAddRef, &DoRelease};
    return &ops;
  }

  T* ptr_;
  const RefOps* ops_;
};

// A non-owning pointer, used for objects whose lifetime the framework
// guarantees for the duration of a call.
template <class T>
using CefRawPtr = T*;

#endif  // CEF_INCLUDE_INTERNAL_CEF_PTR_H_
