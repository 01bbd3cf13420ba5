/*
 * Holds the process's global command line in a leaked, mutex-guarded slot. An empty slot is filled
 * lazily from GetCommandLineW and made read-only; SetGlobalCommandLine replaces it, and clearing
 * it makes the next read parse the process line again.
 */
#include <windows.h>

#include <mutex>

#include "core/global_command_line.h"

namespace cef_core {

namespace {

std::mutex& GlobalMutex() {
  static std::mutex mutex;
  return mutex;
}

CefRefPtr<CommandLineImpl>& GlobalSlot() {
  static CefRefPtr<CommandLineImpl>* slot = new CefRefPtr<CommandLineImpl>();
  return *slot;
}

}  // namespace

CefRefPtr<CommandLineImpl> CommandLineFromProcess() {
  CefRefPtr<CommandLineImpl> command_line = new CommandLineImpl();
  const wchar_t* text = ::GetCommandLineW();
  // A null process string parses as an empty command line.
  command_line->InitFromString(text ? CefString(text) : CefString());
  return command_line;
}

CefRefPtr<CommandLineImpl> GetGlobalCommandLineImpl() {
  std::lock_guard<std::mutex> lock(GlobalMutex());
  CefRefPtr<CommandLineImpl>& slot = GlobalSlot();
  if (!slot) {
    slot = CommandLineFromProcess();
    slot->SetReadOnly();
  }
  return slot;
}

void SetGlobalCommandLine(CefRefPtr<CommandLineImpl> command_line) {
  std::lock_guard<std::mutex> lock(GlobalMutex());
  GlobalSlot() = command_line;
}

}  // namespace cef_core
