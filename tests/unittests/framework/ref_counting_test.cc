/*
 * Tests CefRefPtr counting over CefBaseRefCounted. Each test counts destructor runs in an atomic
 * global. It checks that an object dies exactly once, with its last reference, whether references
 * are copied, moved, converted to base types, shared across threads, or passed through
 * ref_ptr_incomplete.cc, which sees IncompleteCounted only declared.
 */
#include <atomic>
#include <thread>
#include <vector>

#include "framework/ref_ptr_incomplete.h"
#include "gtest/gtest.h"
#include "include/cef_base.h"

std::atomic<int> g_incomplete_destroyed{0};

// It sits outside the anonymous namespace so it is the same class the header declares at global
// scope. Its private destructor lets only the count delete it.
class IncompleteCounted : public virtual CefBaseRefCounted {
 private:
  ~IncompleteCounted() override { ++g_incomplete_destroyed; }
  IMPLEMENT_REFCOUNTING(IncompleteCounted);
};

namespace {

std::atomic<int> g_destroyed{0};

class Counted : public virtual CefBaseRefCounted {
 public:
  Counted() {}
  int value = 0;

 protected:
  // Protected so Derived can inherit, while only the count deletes.
  ~Counted() override { ++g_destroyed; }

 private:
  IMPLEMENT_REFCOUNTING(Counted);
};

class Derived : public Counted {};

TEST(RefCounting, DeletesWithTheLastReference) {
  g_destroyed = 0;
  Counted* raw = new Counted();
  {
    CefRefPtr<Counted> a = raw;
    EXPECT_TRUE(a->HasOneRef());
    {
      CefRefPtr<Counted> b = a;
      EXPECT_FALSE(a->HasOneRef());
      EXPECT_TRUE(a->HasAtLeastOneRef());
      EXPECT_TRUE(a == b);
    }
    EXPECT_TRUE(a->HasOneRef());
    EXPECT_EQ(0, g_destroyed);
  }
  EXPECT_EQ(1, g_destroyed);
}

TEST(RefCounting, MoveTransfersWithoutExtraReferences) {
  g_destroyed = 0;
  CefRefPtr<Counted> a = new Counted();
  CefRefPtr<Counted> b = std::move(a);
  // A moved-from pointer is null, and the object's count stays at one.
  EXPECT_FALSE(a);
  EXPECT_TRUE(b->HasOneRef());
  a = b;
  a = a;  // self-assignment keeps the object
  EXPECT_FALSE(b->HasOneRef());
  b = nullptr;
  EXPECT_TRUE(a->HasOneRef());
  a = nullptr;
  EXPECT_EQ(1, g_destroyed);
}

TEST(RefCounting, ConvertsToBaseInterfaces) {
  g_destroyed = 0;
  {
    CefRefPtr<Derived> d = new Derived();
    CefRefPtr<Counted> c = d;
    CefRefPtr<CefBaseRefCounted> base = c;
    EXPECT_FALSE(d->HasOneRef());
    EXPECT_EQ(static_cast<CefBaseRefCounted*>(d.get()), base.get());
  }
  EXPECT_EQ(1, g_destroyed);
}

// Many threads taking and dropping references must neither leak nor delete
// early: the object dies exactly once, after the last thread lets go.
TEST(RefCounting, CountsAreExactAcrossThreads) {
  g_destroyed = 0;
  CefRefPtr<Counted> shared = new Counted();
  const int kThreads = 8;
  const int kIterations = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread holds its own captured copy, so the count stays above zero while threads run.
    // After the joins, the test expects only shared to remain.
    threads.emplace_back([shared] {
      for (int i = 0; i < kIterations; ++i) {
        CefRefPtr<Counted> copy = shared;
        CefRefPtr<Counted> another = copy;
        EXPECT_TRUE(another->HasAtLeastOneRef());
      }
    });
  }
  for (std::thread& t : threads)
    t.join();
  EXPECT_TRUE(shared->HasOneRef());
  EXPECT_EQ(0, g_destroyed);
  shared = nullptr;
  EXPECT_EQ(1, g_destroyed);
}

// Code that only declares the type still counts references exactly.
TEST(RefCounting, WorksWhereTheTypeIsOnlyDeclared) {
  g_incomplete_destroyed = 0;
  CefRefPtr<IncompleteCounted> p = new IncompleteCounted();
  CefRefPtr<IncompleteCounted> back = PassAroundIncomplete(p);
  EXPECT_EQ(p.get(), back.get());
  back = nullptr;
  EXPECT_TRUE(p->HasOneRef());
  p = nullptr;
  EXPECT_EQ(1, g_incomplete_destroyed);
}

TEST(RefCounting, LastReleaseOnAnotherThreadDeletes) {
  g_destroyed = 0;
  CefRefPtr<Counted> p = new Counted();
  // The only reference is moved into the thread, so the deleting release happens there.
  std::thread t([moved = std::move(p)]() mutable { moved = nullptr; });
  t.join();
  EXPECT_EQ(1, g_destroyed);
}

}  // namespace
