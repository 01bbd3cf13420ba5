#ifndef KOVREL_RENDERER_PERFORMANCE_TEST_TABLE_H_
#define KOVREL_RENDERER_PERFORMANCE_TEST_TABLE_H_

#include <string>
#include <vector>

#include "include/cef_base.h"

namespace client {
namespace performance_test {

// Runs one operation |iterations| times and returns the elapsed
// milliseconds. The tests that use the current script context only run from
// a page's script.
typedef int64 (*PerfTestFunc)(uint32 iterations);

struct PerfTest {
  const char* name;
  PerfTestFunc test;
  uint32 iterations;
};

// Every test, in the order pages list them.
const std::vector<PerfTest>& PerfTests();

// Null when no test has that name.
const PerfTest* FindPerfTest(const std::string& name);

}  // namespace performance_test
}  // namespace client

#endif  // KOVREL_RENDERER_PERFORMANCE_TEST_TABLE_H_
