// CefInitialize with no usable browser: a plain reason and false.

#include <windows.h>

#include <string>

#include "engine_session.h"
#include "gtest/gtest.h"

namespace enginetest {
namespace {

class NoBrowserApp : public CefApp {
 private:
  IMPLEMENT_REFCOUNTING(NoBrowserApp);
};

TEST(FrameworkStartTest, MissingBrowserMakesCefInitializeFailWithAReason) {
  StopFramework();  // the shared framework restarts for the next test
  SetEnvironmentVariableA("KOVREL_CHROMIUM_PATH", "/nonexistent/chromium");
  _putenv("KOVREL_CHROMIUM_PATH=/nonexistent/chromium");
  CefSettings settings;
  settings.no_sandbox = 1;
  settings.multi_threaded_message_loop = 1;
  // The reason must reach the log the user has.
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring log_path = std::wstring(temp) + L"kovrel-engine-start.log";
  DeleteFileW(log_path.c_str());
  settings.log_file = log_path;
  DWORD start = GetTickCount();
  bool started = CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), settings,
                               new NoBrowserApp(), nullptr);
  DWORD elapsed = GetTickCount() - start;
  _putenv("KOVREL_CHROMIUM_PATH=");
  SetEnvironmentVariableA("KOVREL_CHROMIUM_PATH", nullptr);
  if (started)
    CefShutdown();
  EXPECT_FALSE(started);
  EXPECT_LT(elapsed, 15000u);
  std::string errors;
  HANDLE file = CreateFileW(log_path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    char chunk[4096];
    DWORD n = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &n, nullptr) && n)
      errors.append(chunk, n);
    CloseHandle(file);
  }
  DeleteFileW(log_path.c_str());
  EXPECT_NE(std::string::npos,
            errors.find("Chromium was not found at /nonexistent/chromium"))
      << errors;
  // Nothing of it stays: the framework starts normally afterwards.
  EXPECT_TRUE(EnsureFrameworkRunning());
}

}  // namespace
}  // namespace enginetest
