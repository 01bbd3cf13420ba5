/*
 * Registers the single live MainContext in a process-wide pointer: construction sets it,
 * destruction clears it, and Get() returns it.
 */
#include "tests/kovrel/browser/main_context.h"

#include "include/base/cef_logging.h"

namespace client {

namespace {

MainContext* g_main_context = nullptr;

}  // namespace

// static
MainContext* MainContext::Get() {
  return g_main_context;
}

MainContext::MainContext() {
  DCHECK(!g_main_context);
  g_main_context = this;
}

MainContext::~MainContext() {
  g_main_context = nullptr;
}

}  // namespace client
