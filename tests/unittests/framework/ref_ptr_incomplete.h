#ifndef TESTS_UNITTESTS_FRAMEWORK_REF_PTR_INCOMPLETE_H_
#define TESTS_UNITTESTS_FRAMEWORK_REF_PTR_INCOMPLETE_H_

#include "include/internal/cef_ptr.h"

// Defined only in ref_counting_test.cc: ref_ptr_incomplete.cc copies, moves
// and drops references to it without ever seeing its definition.
class IncompleteCounted;

// Returns a copy of |p| after passing it around by value.
CefRefPtr<IncompleteCounted> PassAroundIncomplete(
    CefRefPtr<IncompleteCounted> p);

#endif  // TESTS_UNITTESTS_FRAMEWORK_REF_PTR_INCOMPLETE_H_
