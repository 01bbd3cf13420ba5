#ifndef CEF_INCLUDE_BASE_CEF_LOCK_H_
#define CEF_INCLUDE_BASE_CEF_LOCK_H_

#include <mutex>

namespace base {

// A non-recursive mutual-exclusion lock.
class Lock {
 public:
  Lock() {}
  void Acquire() { mutex_.lock(); }
  void Release() { mutex_.unlock(); }
  bool Try() { return mutex_.try_lock(); }
  // Kept for callers that assert ownership; ownership is not tracked.
  void AssertAcquired() const {}

 private:
  std::mutex mutex_;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
};

// Holds |lock| for the scope.
class AutoLock {
 public:
  explicit AutoLock(Lock& lock) : lock_(lock) { lock_.Acquire(); }
  ~AutoLock() { lock_.Release(); }

 private:
  Lock& lock_;
  AutoLock(const AutoLock&) = delete;
  AutoLock& operator=(const AutoLock&) = delete;
};

// Releases |lock| for the scope; the caller must hold it.
class AutoUnlock {
 public:
  explicit AutoUnlock(Lock& lock) : lock_(lock) { lock_.Release(); }
  ~AutoUnlock() { lock_.Acquire(); }

 private:
  Lock& lock_;
  AutoUnlock(const AutoUnlock&) = delete;
  AutoUnlock& operator=(const AutoUnlock&) = delete;
};

}  // namespace base

#endif  // CEF_INCLUDE_BASE_CEF_LOCK_H_
