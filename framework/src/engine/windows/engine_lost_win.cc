#include "engine/windows/engine_lost_win.h"

#include <windows.h>

#include "core/context.h"
#include "include/base/cef_logging.h"
#include "include/cef_command_line.h"

namespace engine {

namespace {

const char kNoErrorDialogs[] = "no-error-dialogs";

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty())
    return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(),
                              static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                      &out[0], n);
  return out;
}

// The dialog is the application's: it carries the executable's name.
std::wstring ApplicationName() {
  wchar_t path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name(path, length);
  size_t slash = name.find_last_of(L"\\/");
  if (slash != std::wstring::npos)
    name.erase(0, slash + 1);
  size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos && dot > 0)
    name.erase(dot);
  return name.empty() ? L"Browser" : name;
}

bool DialogsWanted() {
  cef_core::Context* context = cef_core::Context::Get();
  CefRefPtr<CefCommandLine> command_line =
      context ? context->command_line() : nullptr;
  return !(command_line && command_line->HasSwitch(kNoErrorDialogs));
}

}  // namespace

const int kEngineLostExitCode = 1;

std::wstring EngineLostMessage(const std::string& cause) {
  return L"The browser engine that shows this application's pages stopped "
         L"and could not be started again. " +
         Widen(cause) +
         L"\n\nThe application closes now. Check that Chromium is installed "
         L"and can run, then start the application again.";
}

void ReportEngineLostForGood(const std::string& cause) {
  const std::wstring message = EngineLostMessage(cause);
  LOG(ERROR) << CefString(message).ToString();
  if (DialogsWanted()) {
    MessageBoxW(nullptr, message.c_str(), ApplicationName().c_str(),
                MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
  }
  // The application's own loop cannot be asked to end from here with a
  // failure code; its windows show nothing any more, and its renderer
  // processes end when their pipes close with this process.
  ExitProcess(kEngineLostExitCode);
}

}  // namespace engine
