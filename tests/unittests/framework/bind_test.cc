/*
 * Checks how base::Bind builds base::Callback objects: binding some or all arguments of a free
 * function, rebinding an existing callback, and how a receiver is held. A receiver can be a raw or
 * CefRefPtr pointer to a ref-counted object, an Unretained pointer, a plain object or a weak
 * pointer. Also covers the Owned, Passed and ConstRef wrappers. Lifetime is observed through an
 * int that each Target destructor increments, so a test can see exactly which Reset drops the last
 * reference.
 */
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "include/base/cef_bind.h"
#include "include/base/cef_callback.h"
#include "include/base/cef_weak_ptr.h"
#include "include/cef_base.h"

namespace {

// Bound arguments fill parameters from the left, so Bind(&Add, 2) leaves b as the one parameter
// still to pass at Run.
int Add(int a, int b) {
  return a + b;
}

// Takes a std::string, a CefString and an int, so a C string bound for either of the string
// parameters must convert; the "|" separators show which argument landed where.
std::string Join(const std::string& a, const CefString& b, int n) {
  return a + "|" + b.ToString() + "|" + std::to_string(n);
}

// The destructor is private, so only the reference count can delete a Target; the destructor
// increments the int the test passed in.
class Target : public virtual CefBaseRefCounted {
 public:
  explicit Target(int* destroyed) : destroyed_(destroyed) {}
  int Scale(int factor) { return base_ * factor; }
  int Get() const { return base_; }
  void Set(int v) { base_ = v; }

 private:
  // destroyed_ must outlive the object; each test passes a local int that lives to the end of the
  // test.
  ~Target() override { ++*destroyed_; }
  int* destroyed_;
  // Starts at 7, so Scale(3) gives 21 and Scale(2) gives 14.
  int base_ = 7;
  IMPLEMENT_REFCOUNTING(Target);
};

// Not ref-counted, so Bind keeps only its pointer and the caller must keep it alive while the
// callback can run.
struct PlainTarget {
  int calls = 0;
  void Hit(int n) { calls += n; }
};

TEST(Bind, FreeFunctionWithPartialBinding) {
  base::Callback<int(int)> add_two = base::Bind(&Add, 2);
  EXPECT_EQ(5, add_two.Run(3));
  base::Callback<int()> fixed = base::Bind(&Add, 2, 40);
  EXPECT_EQ(42, fixed.Run());
  base::Callback<int(int, int)> unbound = base::Bind(&Add);
  EXPECT_EQ(9, unbound.Run(4, 5));
}

TEST(Bind, RebindingACallback) {
  base::Callback<std::string(const CefString&, int)> first =
      base::Bind(&Join, "a");
  // Binding a callback rather than a function: "b" fills the CefString parameter, leaving only the
  // int for Run.
  base::Callback<std::string(int)> second = base::Bind(first, "b");
  EXPECT_EQ("a|b|3", second.Run(3));
}

TEST(Bind, CStringArgumentIsCopiedAtBindTime) {
  char buffer[8] = "before";
  base::Callback<std::string()> cb =
      base::Bind(&Join, static_cast<const char*>(buffer), "x", 1);
  // The result still reads "before", so the bound argument is a string stored at bind time, not
  // the buffer's address.
  buffer[0] = 'X';
  EXPECT_EQ("before|x|1", cb.Run());
}

TEST(Bind, RefCountedReceiverIsKeptAlive) {
  int destroyed = 0;
  base::Callback<int(int)> cb;
  {
    Target* raw = new Target(&destroyed);
    CefRefPtr<Target> ref = raw;
    cb = base::Bind(&Target::Scale, raw);  // raw pointer: referenced
    EXPECT_FALSE(ref->HasOneRef());
  }
  // Leaving the scope dropped only ref; the callback's own reference keeps the object alive.
  EXPECT_EQ(0, destroyed);
  EXPECT_EQ(21, cb.Run(3));
  // Reset releases the last reference, so the destructor runs here.
  cb.Reset();
  EXPECT_EQ(1, destroyed);
}

TEST(Bind, RefPtrReceiverAndConstMethod) {
  int destroyed = 0;
  CefRefPtr<Target> target = new Target(&destroyed);
  base::Callback<int()> get = base::Bind(&Target::Get, target);
  // The temporary callback acts on the same object that get reads, so Get returns 11.
  base::Bind(&Target::Set, target, 11).Run();
  EXPECT_EQ(11, get.Run());
  // get still holds a reference, so clearing target destroys nothing.
  target = nullptr;
  EXPECT_EQ(0, destroyed);
  get.Reset();
  EXPECT_EQ(1, destroyed);
}

TEST(Bind, UnretainedTakesNoReference) {
  int destroyed = 0;
  CefRefPtr<Target> target = new Target(&destroyed);
  base::Callback<int(int)> cb =
      base::Bind(&Target::Scale, base::Unretained(target.get()));
  // One reference means Unretained added none; target's CefRefPtr must keep the object alive for
  // every Run.
  EXPECT_TRUE(target->HasOneRef());
  EXPECT_EQ(14, cb.Run(2));
}

TEST(Bind, PlainObjectReceiver) {
  PlainTarget plain;
  base::Closure cb = base::Bind(&PlainTarget::Hit, &plain, 2);
  cb.Run();
  // Each Run adds the bound 2, so two runs give 4.
  cb.Run();
  EXPECT_EQ(4, plain.calls);
}

TEST(Bind, CopiesShareTheBoundState) {
  int destroyed = 0;
  // The new Target is held only through the callback's reference.
  base::Closure a = base::Bind(&Target::Set, new Target(&destroyed), 1);
  // The copy shares the bound state, so the object is destroyed only after both a and b are reset.
  base::Closure b = a;
  EXPECT_TRUE(a.Equals(b));
  a.Reset();
  EXPECT_TRUE(a.is_null());
  EXPECT_FALSE(b.is_null());
  EXPECT_EQ(0, destroyed);
  b.Reset();
  EXPECT_EQ(1, destroyed);
}

TEST(Bind, OwnedIsDeletedWithTheCallback) {
  struct Tracked {
    explicit Tracked(int* d) : d_(d) {}
    ~Tracked() { ++*d_; }
    int* d_;
  };
  int deleted = 0;
  {
    // Owned hands the Tracked to the callback; Run leaves it alive and it is deleted when cb
    // leaves scope.
    base::Callback<void()> cb =
        base::Bind([](Tracked* t) { EXPECT_NE(nullptr, t); },
                   base::Owned(new Tracked(&deleted)));
    cb.Run();
    EXPECT_EQ(0, deleted);
  }
  EXPECT_EQ(1, deleted);
}

TEST(Bind, PassedMovesAMoveOnlyValueIn) {
  std::unique_ptr<int> value(new int(5));
  // Passed moves the pointer out at bind time, so value is already null; Run gives 5 * 2 = 10.
  base::Callback<int()> cb = base::Bind(
      [](std::unique_ptr<int> p) { return *p * 2; }, base::Passed(&value));
  EXPECT_EQ(nullptr, value);
  EXPECT_EQ(10, cb.Run());
}

TEST(Bind, ConstRefSeesLaterChanges) {
  int n = 1;
  base::Callback<int()> cb =
      base::Bind([](const int& v) { return v; }, base::ConstRef(n));
  n = 9;
  EXPECT_EQ(9, cb.Run());
}

TEST(Bind, WeakReceiverCallIsDroppedOnceTheTargetIsGone) {
  struct Counter {
    void Hit(int n) { hits += n; }
    int hits = 0;
    base::WeakPtrFactory<Counter> weak_factory{this};
  };
  auto counter = std::make_unique<Counter>();
  base::Closure cb =
      base::Bind(&Counter::Hit, counter->weak_factory.GetWeakPtr(), 3);
  cb.Run();
  EXPECT_EQ(3, counter->hits);
  // After invalidation, Run does not call Hit, so hits stays 3.
  counter->weak_factory.InvalidateWeakPtrs();
  cb.Run();
  EXPECT_EQ(3, counter->hits);

  base::WeakPtr<Counter> weak = counter->weak_factory.GetWeakPtr();
  base::Closure later = base::Bind(&Counter::Hit, weak, 1);
  EXPECT_TRUE(weak);
  // Destroying the Counter destroys its factory, which invalidates weak; later.Run then calls
  // nothing.
  counter.reset();
  EXPECT_FALSE(weak);
  later.Run();  // must not touch freed memory
}

TEST(Bind, NullCallbackIsNull) {
  // A default-constructed callback is null and converts to false.
  base::Closure cb;
  EXPECT_TRUE(cb.is_null());
  EXPECT_FALSE(cb);
}

}  // namespace
