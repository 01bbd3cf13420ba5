#ifndef CEF_INCLUDE_BASE_CEF_BIND_H_
#define CEF_INCLUDE_BASE_CEF_BIND_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "include/base/cef_callback.h"
#include "include/base/cef_weak_ptr.h"
#include "include/internal/cef_ptr.h"

// base::Bind turns a function and some of its leading arguments into a
// base::Callback taking the remaining ones.
//
//   base::Bind(&Free, 1)                     free function, partially bound
//   base::Bind(&Foo::Bar, this_ref_counted)  keeps a reference to the object
//   base::Bind(&Foo::Bar, foo_ref_ptr)       CefRefPtr receiver, referenced
//   base::Bind(&Foo::Bar, base::Unretained(p))  no reference; caller keeps p
//                                              alive while the callback runs
//   base::Bind(&Foo::Bar, weak_ptr)          dropped once the target is gone
//
// Bound arguments are copied into the callback when it is made. A raw
// pointer to a reference-counted receiver is referenced, so that a task
// posted to another thread cannot outlive its object; use base::Unretained
// to opt out. base::Owned(p) deletes p with the callback, base::Passed(&x)
// moves a move-only value into the single run, base::ConstRef(x) binds a
// reference instead of a copy.

namespace base {

template <typename T>
class UnretainedWrapper {
 public:
  explicit UnretainedWrapper(T* ptr) : ptr_(ptr) {}
  T* get() const { return ptr_; }

 private:
  T* ptr_;
};

template <typename T>
class ConstRefWrapper {
 public:
  explicit ConstRefWrapper(const T& o) : ptr_(&o) {}
  const T& get() const { return *ptr_; }

 private:
  const T* ptr_;
};

template <typename T>
class OwnedWrapper {
 public:
  explicit OwnedWrapper(T* o) : ptr_(o) {}
  T* get() const { return ptr_.get(); }

 private:
  // Shared so that copies of the callback share the one owned object.
  std::shared_ptr<T> ptr_;
};

namespace cef_internal {
[[noreturn]] void OnPassedValueReused();
}  // namespace cef_internal

template <typename T>
class PassedWrapper {
 public:
  explicit PassedWrapper(T&& scoper)
      : state_(std::make_shared<State>(std::move(scoper))) {}
  // Moves the value out; a callback holding a passed value runs once.
  T Take() const {
    if (!state_->valid)
      cef_internal::OnPassedValueReused();
    state_->valid = false;
    return std::move(state_->value);
  }

 private:
  struct State {
    explicit State(T&& v) : value(std::move(v)) {}
    T value;
    bool valid = true;
  };
  std::shared_ptr<State> state_;
};

template <typename T>
inline UnretainedWrapper<T> Unretained(T* o) {
  return UnretainedWrapper<T>(o);
}

template <typename T>
inline ConstRefWrapper<T> ConstRef(const T& o) {
  return ConstRefWrapper<T>(o);
}

template <typename T>
inline OwnedWrapper<T> Owned(T* o) {
  return OwnedWrapper<T>(o);
}

template <typename T>
inline PassedWrapper<T> Passed(T* scoper) {
  return PassedWrapper<T>(std::move(*scoper));
}

template <typename T,
          typename = typename std::enable_if<
              !std::is_lvalue_reference<T>::value>::type>
inline PassedWrapper<T> Passed(T&& scoper) {
  return PassedWrapper<T>(std::move(scoper));
}

namespace cef_internal {

template <typename... T>
struct TypeList {};

template <size_t N, typename List, bool = (N == 0)>
struct DropTypes {
  typedef List type;
};
template <size_t N, typename H, typename... T>
struct DropTypes<N, TypeList<H, T...>, false> {
  typedef typename DropTypes<N - 1, TypeList<T...>>::type type;
};

template <typename List>
struct ListSize;
template <typename... T>
struct ListSize<TypeList<T...>> {
  static constexpr size_t value = sizeof...(T);
};

template <size_t I, typename List>
struct TypeAt;
template <size_t I, typename... T>
struct TypeAt<I, TypeList<T...>> {
  typedef typename std::tuple_element<I, std::tuple<T...>>::type type;
};

// What a bindable thing returns and takes. For methods the receiver is the
// first parameter.
template <typename F, typename = void>
struct FunctorTraits;

template <typename R, typename... A>
struct FunctorTraits<R (*)(A...)> {
  typedef R Return;
  typedef TypeList<A...> Params;
  static constexpr bool is_method = false;
};
template <typename R, typename... A>
struct FunctorTraits<R (*)(A...) noexcept> : FunctorTraits<R (*)(A...)> {};

template <typename R, typename C, typename... A>
struct FunctorTraits<R (C::*)(A...)> {
  typedef R Return;
  typedef TypeList<C*, A...> Params;
  static constexpr bool is_method = true;
};
template <typename R, typename C, typename... A>
struct FunctorTraits<R (C::*)(A...) const> {
  typedef R Return;
  typedef TypeList<const C*, A...> Params;
  static constexpr bool is_method = true;
};
template <typename R, typename C, typename... A>
struct FunctorTraits<R (C::*)(A...) noexcept> : FunctorTraits<R (C::*)(A...)> {
};
template <typename R, typename C, typename... A>
struct FunctorTraits<R (C::*)(A...) const noexcept>
    : FunctorTraits<R (C::*)(A...) const> {};

template <typename R, typename... A>
struct FunctorTraits<Callback<R(A...)>> {
  typedef R Return;
  typedef TypeList<A...> Params;
  static constexpr bool is_method = false;
};

// Function objects with a single (non-template) call operator.
template <typename Sig>
struct CallOperatorTraits;
template <typename R, typename C, typename... A>
struct CallOperatorTraits<R (C::*)(A...)> {
  typedef R Return;
  typedef TypeList<A...> Params;
  static constexpr bool is_method = false;
};
template <typename R, typename C, typename... A>
struct CallOperatorTraits<R (C::*)(A...) const>
    : CallOperatorTraits<R (C::*)(A...)> {};
template <typename F>
struct FunctorTraits<
    F,
    typename std::enable_if<std::is_class<F>::value,
                            decltype(void(&F::operator()))>::type>
    : CallOperatorTraits<decltype(&F::operator())> {};

template <typename T, typename = void>
struct IsRefCounted : std::false_type {};
template <typename T>
struct IsRefCounted<T,
                    decltype(void(std::declval<const T&>().AddRef()),
                             void(std::declval<const T&>().Release()))>
    : std::true_type {};

template <typename T>
struct IsWrapper : std::false_type {};
template <typename T>
struct IsWrapper<UnretainedWrapper<T>> : std::true_type {};
template <typename T>
struct IsWrapper<ConstRefWrapper<T>> : std::true_type {};
template <typename T>
struct IsWrapper<OwnedWrapper<T>> : std::true_type {};
template <typename T>
struct IsWrapper<PassedWrapper<T>> : std::true_type {};

template <typename T>
struct IsCharPointer
    : std::integral_constant<
          bool,
          std::is_pointer<T>::value &&
              (std::is_same<typename std::remove_cv<
                                typename std::remove_pointer<T>::type>::type,
                            char>::value ||
               std::is_same<typename std::remove_cv<
                                typename std::remove_pointer<T>::type>::type,
                            wchar_t>::value)> {};

// How a bound argument is kept. Mostly a decayed copy; a C string bound to a
// string parameter is converted at once so that the callback does not keep
// a pointer to a buffer that may be gone when it runs.
template <typename Arg, typename Param>
struct ArgStorage {
  typedef typename std::decay<Arg>::type A;
  typedef typename std::decay<Param>::type P;
  typedef typename std::conditional<IsCharPointer<A>::value &&
                                        !std::is_same<A, P>::value &&
                                        !std::is_pointer<P>::value,
                                    P,
                                    A>::type type;
};

// A raw pointer receiver of a reference-counted class is held by reference.
template <typename Arg, typename = void>
struct ReceiverStorage {
  typedef typename std::decay<Arg>::type type;
};
template <typename Arg>
struct ReceiverStorage<
    Arg,
    typename std::enable_if<
        std::is_pointer<typename std::decay<Arg>::type>::value &&
        IsRefCounted<typename std::remove_pointer<
            typename std::decay<Arg>::type>::type>::value>::type> {
  typedef CefRefPtr<
      typename std::remove_pointer<typename std::decay<Arg>::type>::type>
      type;
};

template <typename Traits, size_t I, typename Arg>
struct BoundStorage {
  typedef typename std::conditional<
      Traits::is_method && I == 0,
      typename ReceiverStorage<Arg>::type,
      typename ArgStorage<
          Arg,
          typename TypeAt<I, typename Traits::Params>::type>::type>::type type;
};

template <typename Traits, typename Seq, typename... Args>
struct MakeBoundTuple;
template <typename Traits, size_t... I, typename... Args>
struct MakeBoundTuple<Traits, std::index_sequence<I...>, Args...> {
  typedef std::tuple<typename BoundStorage<Traits, I, Args>::type...> type;
};

// Turns a stored bound argument into what the function receives.
template <typename T>
inline T& Unwrap(T& value) {
  return value;
}
template <typename T>
inline T* Unwrap(UnretainedWrapper<T>& w) {
  return w.get();
}
template <typename T>
inline const T& Unwrap(ConstRefWrapper<T>& w) {
  return w.get();
}
template <typename T>
inline T* Unwrap(OwnedWrapper<T>& w) {
  return w.get();
}
template <typename T>
inline T Unwrap(PassedWrapper<T>& w) {
  return w.Take();
}

template <typename T>
inline T* ReceiverPointer(T* p) {
  return p;
}
template <typename T>
inline T* ReceiverPointer(const CefRefPtr<T>& p) {
  return p.get();
}
template <typename T>
inline T* ReceiverPointer(const std::shared_ptr<T>& p) {
  return p.get();
}
template <typename T>
inline T* ReceiverPointer(const UnretainedWrapper<T>& w) {
  return w.get();
}
template <typename T>
inline T* ReceiverPointer(const OwnedWrapper<T>& w) {
  return w.get();
}
template <typename T>
inline T* ReceiverPointer(const WeakPtr<T>& w) {
  return w.get();
}

template <typename T>
struct IsWeakReceiver : std::false_type {};
template <typename T>
struct IsWeakReceiver<WeakPtr<T>> : std::true_type {};

template <typename R, typename... A, typename... U>
inline R InvokeFunctor(Callback<R(A...)>& cb, U&&... args) {
  return cb.Run(std::forward<U>(args)...);
}
template <typename F, typename... U>
inline auto InvokeFunctor(F& f, U&&... args)
    -> decltype(std::invoke(f, std::forward<U>(args)...)) {
  return std::invoke(f, std::forward<U>(args)...);
}

template <typename Functor,
          typename Traits,
          typename Bound,
          typename UnboundList>
struct BindState;

template <typename Functor, typename Traits, typename Bound, typename... U>
struct BindState<Functor, Traits, Bound, TypeList<U...>> {
  typedef typename Traits::Return R;
  static constexpr size_t kBound = std::tuple_size<Bound>::value;
  static constexpr bool kMethodCall = Traits::is_method && kBound > 0;

  Functor functor;
  Bound bound;

  R operator()(U... unbound) {
    return Call(
        std::integral_constant<bool, kMethodCall>(),
        std::make_index_sequence < kMethodCall ? kBound - 1 : kBound > (),
        std::forward<U>(unbound)...);
  }

  template <size_t... I>
  R Call(std::false_type, std::index_sequence<I...>, U&&... unbound) {
    return InvokeFunctor(functor, Unwrap(std::get<I>(bound))...,
                         std::forward<U>(unbound)...);
  }

  template <size_t... I>
  R Call(std::true_type, std::index_sequence<I...>, U&&... unbound) {
    typedef typename std::tuple_element<0, Bound>::type Receiver;
    static_assert(!IsWeakReceiver<Receiver>::value || std::is_void<R>::value,
                  "methods bound to a WeakPtr must return void");
    if (IsWeakReceiver<Receiver>::value && !ReceiverPointer(std::get<0>(bound)))
      return R();  // the target is gone: the call is dropped
    return (ReceiverPointer(std::get<0>(bound))->*functor)(
        Unwrap(std::get<I + 1>(bound))..., std::forward<U>(unbound)...);
  }
};

template <typename R, typename List>
struct MakeCallback;
template <typename R, typename... A>
struct MakeCallback<R, TypeList<A...>> {
  typedef Callback<R(A...)> type;
};

}  // namespace cef_internal

template <typename Functor, typename... Args>
typename cef_internal::MakeCallback<
    typename cef_internal::FunctorTraits<
        typename std::decay<Functor>::type>::Return,
    typename cef_internal::DropTypes<
        sizeof...(Args),
        typename cef_internal::FunctorTraits<
            typename std::decay<Functor>::type>::Params>::type>::type
Bind(Functor&& functor, Args&&... args) {
  typedef typename std::decay<Functor>::type F;
  typedef cef_internal::FunctorTraits<F> Traits;
  static_assert(
      sizeof...(Args) <= cef_internal::ListSize<typename Traits::Params>::value,
      "too many arguments bound");
  typedef typename cef_internal::MakeBoundTuple<
      Traits, std::index_sequence_for<Args...>, Args...>::type Bound;
  typedef
      typename cef_internal::DropTypes<sizeof...(Args),
                                       typename Traits::Params>::type Unbound;
  typedef cef_internal::BindState<F, Traits, Bound, Unbound> State;
  typedef typename cef_internal::MakeCallback<typename Traits::Return,
                                              Unbound>::type Result;
  return Result(State{std::forward<Functor>(functor),
                      Bound(std::forward<Args>(args)...)});
}

}  // namespace base

#endif  // CEF_INCLUDE_BASE_CEF_BIND_H_
