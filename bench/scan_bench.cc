// Measures the two data scripts on a real folder tree against a bare walk of
// the same tree with the 8-bit find functions, and against a native tool
// (du -sb of the same folder, outside Wine), all in one run. Each script is
// measured as the application makes it (folders listed ahead on other
// threads) and with every folder listed on the walking thread.
//
//   scan_bench <folder> [runs] [--titled]
//
// SCAN_BENCH_LISTING_THREADS=<n> measures the scripts with n listing
// threads instead of the application's number.
//
// --titled adds one walk that writes the tree script while showing its
// progress titles in a window, as the application does (it needs a display).
//
// Every measurement runs in a child process of its own, so that each peak
// memory figure belongs to one script alone. Times are medians over the runs.

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/kovrel/browser/data_scripts.h"
#include "tests/kovrel/browser/data_scripts_writer.h"
#include "tests/kovrel/browser/folder_analysis_state.h"
#include "tests/kovrel/browser/folder_scanner_win.h"
#include "tests/kovrel/browser/progress_title_relay_win.h"

namespace {

struct Sample {
  double seconds = 0;
  double peak_working_set = 0;  // bytes above the figure before the work
  double peak_pagefile = 0;
  double output_bytes = 0;  // script size, or entries for the bare walk
};

struct BareCounts {
  uint64_t files = 0;
  uint64_t folders = 0;
  uint64_t bytes = 0;
};

// The reference: one FindFirstFileA/FindNextFileA pass per folder, nothing
// written. Folder links are skipped, as the scanner skips them, or a link
// back up the tree would make this walk run away.
void BareWalk(const std::string& folder, BareCounts* counts) {
  WIN32_FIND_DATAA entry;
  HANDLE listing = FindFirstFileA((folder + "\\*.*").c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE)
    return;
  do {
    const char* name = entry.cFileName;
    if (name[0] == '.' &&
        (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
      continue;
    }
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ++counts->folders;
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        BareWalk(folder + "\\" + name, counts);
    } else {
      ++counts->files;
      counts->bytes += (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) |
                       entry.nFileSizeLow;
    }
  } while (FindNextFileA(listing, &entry));
  FindClose(listing);
}

PROCESS_MEMORY_COUNTERS Memory() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return counters;
}

double Now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

// A shown window on a thread of its own that pumps messages, like the
// application's main window: the walk's progress titles go to it. Returns
// null when no window could be made.
HWND StartTitleWindow() {
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  static std::atomic<HWND> window{nullptr};
  std::thread([ready] {
    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"ScanBenchTitle";
    RegisterClassW(&window_class);
    HWND created = CreateWindowW(
        L"ScanBenchTitle", L"scan_bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
        0, 400, 200, nullptr, nullptr, window_class.hInstance, nullptr);
    // Progress titles are delivered on this thread, as on Kovrel's UI
    // thread.
    if (created)
      client::ProgressTitleRelay::Process()->OnPageTitle(created,
                                                         L"scan_bench");
    window = created;
    SetEvent(ready);
    MSG message;
    while (created && GetMessageW(&message, nullptr, 0, 0) > 0)
      DispatchMessageW(&message);
  }).detach();
  WaitForSingleObject(ready, INFINITE);
  CloseHandle(ready);
  return window;
}

using UnixNameFunction = char*(CDECL*)(const wchar_t*);

// The Linux path of a Windows path, or empty outside Wine.
std::string UnixPath(const std::wstring& path) {
  auto function = reinterpret_cast<UnixNameFunction>(GetProcAddress(
      GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
  char* name = function ? function(path.c_str()) : nullptr;
  if (!name)
    return std::string();
  std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The native reference: du -sb of the folder's Linux path, run outside
// Wine. Wine starts Linux programs detached, so the end of the run is seen
// as a file that the shell creates once du is over; the shell's start and
// the polling add about a millisecond.
bool RunDu(const std::string& folder) {
  int length = MultiByteToWideChar(CP_UTF8, 0, folder.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, folder.c_str(), -1, wide.data(), length);
  wide.pop_back();
  wchar_t temp[MAX_PATH + 1];
  std::wstring done(temp, GetTempPathW(MAX_PATH + 1, temp));
  done += L"scan-bench-du-" + std::to_wstring(GetCurrentProcessId());
  DeleteFileW(done.c_str());
  std::string unix_folder = UnixPath(wide);
  std::string unix_done = UnixPath(done);
  if (unix_folder.empty() || unix_done.empty()) {
    std::fprintf(stderr, "du needs Wine\n");
    return false;
  }
  std::string script =
      "du -sb " + ShellQuote(unix_folder) + " >/dev/null 2>&1; echo $? >" +
      ShellQuote(unix_done + ".part") + "; mv " +
      ShellQuote(unix_done + ".part") + " " + ShellQuote(unix_done);
  std::string command = "Z:\\bin\\sh -c \"" + script + "\"";
  length = MultiByteToWideChar(CP_UTF8, 0, command.c_str(), -1, nullptr, 0);
  std::wstring wide_command(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, command.c_str(), -1, wide_command.data(),
                      length);
  STARTUPINFOW startup = {sizeof(startup)};
  PROCESS_INFORMATION process;
  if (!CreateProcessW(L"Z:\\bin\\sh", wide_command.data(), nullptr, nullptr,
                      FALSE, 0, nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "could not start du\n");
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  ULONGLONG deadline = GetTickCount64() + 600000;
  while (GetFileAttributesW(done.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (GetTickCount64() > deadline) {
      std::fprintf(stderr, "du did not finish\n");
      return false;
    }
    Sleep(1);
  }
  DeleteFileW(done.c_str());
  return true;
}

int RunChild(const std::string& mode, const std::string& folder) {
  if (mode == "titled") {
    HWND window = StartTitleWindow();
    if (!window) {
      std::fprintf(stderr, "no window for the progress titles\n");
      return 1;
    }
    client::title_window = window;
  }
  PROCESS_MEMORY_COUNTERS before = Memory();
  double output = 0;
  double start = Now();
  if (mode == "bare") {
    BareCounts counts;
    BareWalk(folder, &counts);
    output = static_cast<double>(counts.files + counts.folders);
  } else if (mode == "du") {
    if (!RunDu(folder))
      return 1;
  } else {
    client::selected_folder = folder;
    std::string script;
    const char* threads = mode == "tree1" || mode == "ext1"
                              ? nullptr
                              : std::getenv("SCAN_BENCH_LISTING_THREADS");
    if (!threads && (mode == "tree" || mode == "titled")) {
      client::BuildTreeScript(script);
    } else if (!threads && mode == "ext") {
      client::BuildExtensionScript(script);
    } else if (threads) {
      client::WalkOptions options;
      options.listing_threads = std::atoi(threads);
      client::ScriptGeneration generation(
          folder, client::ScanEnvironment::Process(),
          client::ScriptText::kDefaultLimit, options);
      if (mode == "tree" || mode == "titled")
        generation.BuildTree(script);
      else
        generation.BuildExtensions(script);
    } else {
      client::WalkOptions one_thread;
      one_thread.listing_threads = 0;
      client::ScriptGeneration generation(
          folder, client::ScanEnvironment::Process(),
          client::ScriptText::kDefaultLimit, one_thread);
      if (mode == "tree1")
        generation.BuildTree(script);
      else
        generation.BuildExtensions(script);
    }
    output = static_cast<double>(script.size());
    if (script.compare(0, 15, "var _error = 0;") != 0)
      std::fprintf(stderr, "%s script is an error script\n", mode.c_str());
  }
  double seconds = Now() - start;
  PROCESS_MEMORY_COUNTERS after = Memory();
  std::printf("%.6f %.0f %.0f %.0f\n", seconds,
              static_cast<double>(after.PeakWorkingSetSize) -
                  static_cast<double>(before.WorkingSetSize),
              static_cast<double>(after.PeakPagefileUsage) -
                  static_cast<double>(before.PagefileUsage),
              output);
  return 0;
}

bool Measure(const std::string& mode,
             const std::string& folder,
             Sample* sample) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring wide_folder(folder.begin(), folder.end());
  int length = MultiByteToWideChar(CP_UTF8, 0, folder.c_str(), -1, nullptr, 0);
  wide_folder.assign(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, folder.c_str(), -1, wide_folder.data(),
                      length);
  wide_folder.pop_back();
  std::wstring command = L"\"" + std::wstring(self) + L"\" --child " +
                         std::wstring(mode.begin(), mode.end()) + L" \"" +
                         wide_folder + L"\"";

  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE read_end, write_end;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0))
    return false;
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {sizeof(startup)};
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process;
  BOOL started = CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0,
                                nullptr, nullptr, &startup, &process);
  CloseHandle(write_end);
  if (!started) {
    CloseHandle(read_end);
    return false;
  }
  std::string output;
  char buffer[256];
  DWORD read = 0;
  while (ReadFile(read_end, buffer, sizeof(buffer), &read, nullptr) && read)
    output.append(buffer, read);
  CloseHandle(read_end);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return std::sscanf(output.c_str(), "%lf %lf %lf %lf", &sample->seconds,
                     &sample->peak_working_set, &sample->peak_pagefile,
                     &sample->output_bytes) == 4;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--child")
    return RunChild(argv[2], argv[3]);
  if (argc < 2) {
    std::fprintf(stderr, "usage: scan_bench <folder> [runs]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int runs = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 5;
  const bool titled = argc >= 4 && std::string(argv[3]) == "--titled";
  const char* const modes[] = {"bare", "du", "ext1", "tree1", "ext", "tree"};
  constexpr int kModes = 6;

  // One walk first so that every measured run finds the tree in the cache.
  Sample warm;
  if (!Measure("bare", folder, &warm)) {
    std::fprintf(stderr, "could not start the measuring process\n");
    return 1;
  }

  std::vector<Sample> samples[kModes];
  for (int run = 0; run < runs; ++run) {
    for (int m = 0; m < kModes; ++m) {
      Sample sample;
      if (!Measure(modes[m], folder, &sample)) {
        std::fprintf(stderr, "%s run %d failed\n", modes[m], run + 1);
        return 1;
      }
      samples[m].push_back(sample);
    }
  }

  auto median = [&](int m, double Sample::*field) {
    std::vector<double> values;
    for (const Sample& sample : samples[m])
      values.push_back(sample.*field);
    return Median(values);
  };
  // On a busy machine the fastest run is the one least disturbed.
  auto fastest = [&](int m) {
    double best = samples[m].front().seconds;
    for (const Sample& sample : samples[m])
      best = std::min(best, sample.seconds);
    return best;
  };
  const double bare = median(0, &Sample::seconds);
  const double du = median(1, &Sample::seconds);
  std::printf("folder %s, %d runs, medians\n", folder.c_str(), runs);
  const double bare_memory = std::max(median(0, &Sample::peak_working_set),
                                      median(0, &Sample::peak_pagefile));
  std::printf(
      "bare walk (FindFirstFileA): %.6f s, %.0f entries, peak working set "
      "+%.0f, peak pagefile +%.0f\n",
      bare, median(0, &Sample::output_bytes),
      median(0, &Sample::peak_working_set), median(0, &Sample::peak_pagefile));
  std::printf("native du -sb: %.6f s (the bare walk is %.2fx it)\n", du,
              du > 0 ? bare / du : 0.0);
  const char* const names[] = {nullptr,
                               nullptr,
                               "extension script, one listing thread",
                               "tree script, one listing thread",
                               "extension script",
                               "tree script"};
  const double goals[] = {0, 0, 0, 0, 0.6, 0.7};
  for (int m = 2; m < kModes; ++m) {
    double seconds = median(m, &Sample::seconds);
    double size = median(m, &Sample::output_bytes);
    double working_set = median(m, &Sample::peak_working_set);
    double pagefile = median(m, &Sample::peak_pagefile);
    double memory = std::max(working_set, pagefile);
    // What the walk itself costs (Wine's directory buffers, code pages) is
    // in the bare walk's figure too; the rest is the script's own.
    double own = std::max(0.0, memory - bare_memory);
    std::printf("%s: %.6f s (%.2fx the bare walk", names[m], seconds,
                seconds / bare);
    if (goals[m] > 0)
      std::printf(", goal <= %.2fx", goals[m]);
    std::printf(
        "; fastest runs %.2fx; %.2fx du -sb)\n"
        "  script %.0f bytes; peak working set +%.0f, peak pagefile +%.0f = "
        "%.2fx the script; beyond the bare walk's peak %.0f = %.2fx the "
        "script (goal <= 3x)\n",
        fastest(m) / fastest(0), du > 0 ? seconds / du : 0.0, size, working_set,
        pagefile, size > 0 ? memory / size : 0.0, own,
        size > 0 ? own / size : 0.0);
  }
  if (titled) {
    // Once only: on a large tree it takes many times the others.
    Sample sample;
    if (!Measure("titled", folder, &sample)) {
      std::fprintf(stderr, "titled run failed\n");
      return 1;
    }
    const double tree = median(5, &Sample::seconds);
    std::printf(
        "tree script with progress titles: %.6f s (%.2fx the tree script, "
        "one run)\n",
        sample.seconds, tree > 0 ? sample.seconds / tree : 0.0);
  }
  return 0;
}
