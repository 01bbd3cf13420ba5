/*
 * Copies, moves and drops references to a type that is only declared here, and returns the moved
 * one.
 */
#include "framework/ref_ptr_incomplete.h"

#include <utility>

CefRefPtr<IncompleteCounted> PassAroundIncomplete(
    CefRefPtr<IncompleteCounted> p) {
  CefRefPtr<IncompleteCounted> copy = p;
  CefRefPtr<IncompleteCounted> moved = std::move(copy);
  CefRefPtr<IncompleteCounted> dropped = moved;
  dropped = nullptr;
  return moved;
}
