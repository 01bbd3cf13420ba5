// Where a folder walk's time goes: the same tree listed with each of the
// listing calls a walk could use, on one thread and on two, against the
// 8-bit find functions the walk started from, all in one run.
//
//   listing_bench <folder> [runs] [--only=<n>]
//
// Every variant counts files, folders and bytes, so a call that lists
// differently shows up as different counts rather than as a faster time.
//
// --only=<n> makes one walk alone (0: the 8-bit find functions, 1-4: the
// native-call walks in the order they are printed), so that the Wine server
// calls and CPU time of one way of opening folders can be counted from
// outside (strace -c -p <wineserver>, /proc/<wineserver>/stat).

#include <windows.h>

#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Counts {
  uint64_t files = 0;
  uint64_t folders = 0;
  // Folders that are reparse points; each one is also counted in folders, and no walk descends
  // into it.
  uint64_t links = 0;
  uint64_t bytes = 0;
  // Equal only when all four totals match, so a walk that skips or adds even one entry prints its
  // own counts instead of a bare time.
  bool operator==(const Counts& other) const {
    return files == other.files && folders == other.folders &&
           links == other.links && bytes == other.bytes;
  }
};

// The fields of one entry a walk needs, whichever call produced it.
struct Entry {
  // Not necessarily null-terminated, and valid only during the callback, because the native
  // listings point it into a buffer that the next listing call overwrites.
  const wchar_t* name;
  size_t name_length;
  DWORD attributes;
  DWORD reparse_tag;
  uint64_t size;
};

using EntryCallback = std::function<void(const Entry&)>;

// Lists one folder (a long-form path ending in a backslash); false when it
// cannot be listed.
using ListFunction = bool (*)(const std::wstring& folder,
                              const EntryCallback& each);

// Seconds from the performance counter, used only as differences. The frequency is read again on
// each call.
double Now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

// True for "." and "..", which every listing call returns and every walk skips before counting.
bool IsDot(const wchar_t* name, size_t length) {
  return (length == 1 && name[0] == L'.') ||
         (length == 2 && name[0] == L'.' && name[1] == L'.');
}

bool ListFindExBasicLarge(const std::wstring& folder,
                          const EntryCallback& each) {
  WIN32_FIND_DATAW data;
  // The folder ends in a backslash, so appending '*' matches all its entries. Basic info leaves
  // out the short 8.3 names, and large fetch asks for bigger batches per call.
  HANDLE listing = FindFirstFileExW((folder + L'*').c_str(), FindExInfoBasic,
                                    &data, FindExSearchNameMatch, nullptr,
                                    FIND_FIRST_EX_LARGE_FETCH);
  if (listing == INVALID_HANDLE_VALUE)
    return false;
  // A successful open has already filled data with the first entry, hence do-while. The loop ends
  // on the first FindNextFileW failure, which includes the end of the listing.
  do {
    each({data.cFileName, wcslen(data.cFileName), data.dwFileAttributes,
          data.dwReserved0,
          (static_cast<uint64_t>(data.nFileSizeHigh) << 32) |
              data.nFileSizeLow});
  } while (FindNextFileW(listing, &data));
  FindClose(listing);
  return true;
}

// The same listing with standard info (short names filled in) and default batch sizes, to show
// what those two options cost.
bool ListFindExPlain(const std::wstring& folder, const EntryCallback& each) {
  WIN32_FIND_DATAW data;
  HANDLE listing = FindFirstFileExW((folder + L'*').c_str(), FindExInfoStandard,
                                    &data, FindExSearchNameMatch, nullptr, 0);
  if (listing == INVALID_HANDLE_VALUE)
    return false;
  do {
    each({data.cFileName, wcslen(data.cFileName), data.dwFileAttributes,
          data.dwReserved0,
          (static_cast<uint64_t>(data.nFileSizeHigh) << 32) |
              data.nFileSizeLow});
  } while (FindNextFileW(listing, &data));
  FindClose(listing);
  return true;
}

// Mirrors the native full directory information record. file_name_length counts bytes and the name
// has no terminator.
struct FullDirInformation {
  ULONG next_entry_offset;
  ULONG file_index;
  LARGE_INTEGER creation_time;
  LARGE_INTEGER last_access_time;
  LARGE_INTEGER last_write_time;
  LARGE_INTEGER change_time;
  LARGE_INTEGER end_of_file;
  LARGE_INTEGER allocation_size;
  ULONG file_attributes;
  ULONG file_name_length;
  ULONG ea_size;  // the reparse tag for reparse points
  WCHAR file_name[1];
};
// Information class numbers passed straight to NtQueryDirectoryFile, with 1 for plain and 2 for
// full directory information.
constexpr int kFileFullDirectoryInformation = 2;

using NtQueryDirectoryFileFunction = NTSTATUS(NTAPI*)(HANDLE,
                                                      HANDLE,
                                                      PVOID,
                                                      PVOID,
                                                      PIO_STATUS_BLOCK,
                                                      PVOID,
                                                      ULONG,
                                                      int,
                                                      BOOLEAN,
                                                      PUNICODE_STRING,
                                                      BOOLEAN);

// Resolved once by the function-local static, whose initialisation is thread-safe, so the parallel
// walk's threads all share one lookup.
NtQueryDirectoryFileFunction QueryDirectory() {
  static auto function = reinterpret_cast<NtQueryDirectoryFileFunction>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryDirectoryFile"));
  return function;
}

// Opens the folder with CreateFileW and pages through it with the native query, kBufferBytes at a
// time. The 64 KiB and 1 MiB instances compare how the number of calls per folder affects time.
template <size_t kBufferBytes>
bool ListNtQuery(const std::wstring& folder, const EntryCallback& each) {
  HANDLE directory =
      CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE)
    return false;
  // One buffer per thread, kept across folders so each listing costs no allocation; resize only
  // grows it the first time on a thread.
  thread_local std::vector<char> buffer;
  buffer.resize(kBufferBytes);
  IO_STATUS_BLOCK status;
  // The first call passes TRUE for restart scan so the listing starts at the beginning of the
  // folder.
  bool first = true;
  while (true) {
    NTSTATUS result = QueryDirectory()(
        directory, nullptr, nullptr, nullptr, &status, buffer.data(),
        static_cast<ULONG>(buffer.size()), kFileFullDirectoryInformation, FALSE,
        nullptr, first ? TRUE : FALSE);
    first = false;
    // Any status other than success (0) ends the listing, including the status for "no more
    // files".
    if (result != 0)
      break;
    const char* at = buffer.data();
    while (true) {
      // Records are chained by next_entry_offset within the bytes the call filled, and 0 marks the
      // last record of the batch.
      auto* info = reinterpret_cast<const FullDirInformation*>(at);
      each({info->file_name, info->file_name_length / sizeof(wchar_t),
            info->file_attributes,
            (info->file_attributes & FILE_ATTRIBUTE_REPARSE_POINT)
                ? info->ea_size
                : 0,
            static_cast<uint64_t>(info->end_of_file.QuadPart)});
      // A zero offset marks the last record of this batch. The outer loop then asks for the next
      // batch.
      if (!info->next_entry_offset)
        break;
      at += info->next_entry_offset;
    }
  }
  CloseHandle(directory);
  return true;
}

// The Win32 wrapper over the same native listing. Its FileIdBothDirectoryInfo records also carry
// short names and file ids.
bool ListByHandleEx(const std::wstring& folder, const EntryCallback& each) {
  HANDLE directory =
      CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE)
    return false;
  thread_local std::vector<char> buffer;
  buffer.resize(256 * 1024);
  // The restart class is used only for the first call, so the listing begins at the folder's first
  // entry; later calls use the plain class to continue.
  FILE_INFO_BY_HANDLE_CLASS info_class = FileIdBothDirectoryRestartInfo;
  // Returns FALSE at the end of the listing or on any error, and both end the loop.
  while (GetFileInformationByHandleEx(directory, info_class, buffer.data(),
                                      static_cast<DWORD>(buffer.size()))) {
    info_class = FileIdBothDirectoryInfo;
    const char* at = buffer.data();
    while (true) {
      auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      each({info->FileName, info->FileNameLength / sizeof(wchar_t),
            info->FileAttributes,
            (info->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? info->EaSize
                                                                  : 0,
            static_cast<uint64_t>(info->EndOfFile.QuadPart)});
      if (!info->NextEntryOffset)
        break;
      at += info->NextEntryOffset;
    }
  }
  CloseHandle(directory);
  return true;
}

using NtOpenFileFunction = NTSTATUS(NTAPI*)(PHANDLE,
                                            ACCESS_MASK,
                                            POBJECT_ATTRIBUTES,
                                            PIO_STATUS_BLOCK,
                                            ULONG,
                                            ULONG);

// NtOpenFile and NtClose are resolved once, like NtQueryDirectoryFile, and shared by all walks.
NtOpenFileFunction OpenFileNt() {
  static auto function = reinterpret_cast<NtOpenFileFunction>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtOpenFile"));
  return function;
}

using NtCloseFunction = NTSTATUS(NTAPI*)(HANDLE);

NtCloseFunction CloseNt() {
  static auto function = reinterpret_cast<NtCloseFunction>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtClose"));
  return function;
}

// Plain directory information: the full record minus the EA size, so it has no place for a reparse
// tag.
constexpr int kFileDirectoryInformation = 1;

struct DirInformation {
  ULONG next_entry_offset;
  ULONG file_index;
  LARGE_INTEGER creation_time;
  LARGE_INTEGER last_access_time;
  LARGE_INTEGER last_write_time;
  LARGE_INTEGER change_time;
  LARGE_INTEGER end_of_file;
  LARGE_INTEGER allocation_size;
  ULONG file_attributes;
  ULONG file_name_length;
  WCHAR file_name[1];
};

// Opens |name| (|length| UTF-16 units) for listing, relative to the open
// folder |parent|, or as an NT path when |parent| is null.
HANDLE OpenFolderNt(HANDLE parent, const wchar_t* name, size_t length) {
  UNICODE_STRING string;
  string.Buffer = const_cast<wchar_t*>(name);
  // UNICODE_STRING lengths are in bytes and held in a USHORT, so a name must stay under 32768
  // UTF-16 units.
  string.Length = static_cast<USHORT>(length * sizeof(wchar_t));
  string.MaximumLength = string.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &string, OBJ_CASE_INSENSITIVE, parent,
                             nullptr);
  HANDLE handle = nullptr;
  IO_STATUS_BLOCK status;
  // SYNCHRONIZE together with FILE_SYNCHRONOUS_IO_NONALERT makes each later directory query wait
  // for its result instead of returning pending. Backup intent is what lets a folder be opened as
  // a directory here.
  NTSTATUS result = OpenFileNt()(
      &handle, FILE_LIST_DIRECTORY | SYNCHRONIZE, &attributes, &status,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT |
          FILE_OPEN_FOR_BACKUP_INTENT);
  // Failure gives null, not INVALID_HANDLE_VALUE, and every caller tests for null.
  return result == 0 ? handle : nullptr;
}

// Lists an open folder with |info_class| (full or plain directory
// information) into |each|.
void ListOpenFolder(HANDLE folder,
                    int info_class,
                    size_t buffer_bytes,
                    const EntryCallback& each) {
  // Shared with every listing on this thread, including those of deeper folders in a recursive
  // walk. Names in it must be copied out before the next folder is listed.
  thread_local std::vector<char> buffer;
  buffer.resize(buffer_bytes);
  IO_STATUS_BLOCK status;
  bool first = true;
  while (true) {
    NTSTATUS result =
        QueryDirectory()(folder, nullptr, nullptr, nullptr, &status,
                         buffer.data(), static_cast<ULONG>(buffer.size()),
                         info_class, FALSE, nullptr, first ? TRUE : FALSE);
    first = false;
    if (result != 0)
      break;
    const char* at = buffer.data();
    while (true) {
      // The record layout depends on info_class, so the walk goes through each batch with the
      // matching struct.
      if (info_class == kFileFullDirectoryInformation) {
        auto* info = reinterpret_cast<const FullDirInformation*>(at);
        each({info->file_name, info->file_name_length / sizeof(wchar_t),
              info->file_attributes,
              (info->file_attributes & FILE_ATTRIBUTE_REPARSE_POINT)
                  ? info->ea_size
                  : 0,
              static_cast<uint64_t>(info->end_of_file.QuadPart)});
        if (!info->next_entry_offset)
          break;
        at += info->next_entry_offset;
      } else {
        // Plain records have no EA field, so the reparse tag is always 0 here; the reparse
        // attribute bit is still present in file_attributes.
        auto* info = reinterpret_cast<const DirInformation*>(at);
        each({info->file_name, info->file_name_length / sizeof(wchar_t),
              info->file_attributes, 0,
              static_cast<uint64_t>(info->end_of_file.QuadPart)});
        if (!info->next_entry_offset)
          break;
        at += info->next_entry_offset;
      }
    }
  }
}

// A depth-first walk that opens each folder by its name alone, relative to
// its parent's open handle, so the path is never resolved from the root.
struct RelativeWalkOptions {
  // info_class is kFileFullDirectoryInformation or kFileDirectoryInformation. buffer_bytes is the
  // size of each query's batch.
  int info_class;
  size_t buffer_bytes;
};

// Counts the entries of the open |folder|; returns the names of the
// sub-folders to go into (links are counted, not followed).
std::vector<std::wstring> CountOpenFolder(HANDLE folder,
                                          const RelativeWalkOptions& options,
                                          Counts* counts) {
  // Sub-folder names are copied into owned strings because Entry names point into the shared
  // buffer, which the child listings overwrite.
  std::vector<std::wstring> subfolders;
  ListOpenFolder(folder, options.info_class, options.buffer_bytes,
                 [&](const Entry& entry) {
                   // Classification matches BareWalkA and ParallelWalk, so the three kinds of walk
                   // should give equal Counts on the same tree.
                   if (IsDot(entry.name, entry.name_length))
                     return;
                   if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
                     ++counts->folders;
                     if (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
                       ++counts->links;
                     else
                       subfolders.emplace_back(entry.name, entry.name_length);
                   } else {
                     ++counts->files;
                     counts->bytes += entry.size;
                   }
                 });
  return subfolders;
}

// The parent's handle stays open while its children are walked, so open handles equal the current
// depth. Each child is opened relative to it.
void RelativeWalk(HANDLE folder,
                  const RelativeWalkOptions& options,
                  Counts* counts) {
  std::vector<std::wstring> subfolders =
      CountOpenFolder(folder, options, counts);
  for (const std::wstring& name : subfolders) {
    HANDLE child = OpenFolderNt(folder, name.data(), name.size());
    // A sub-folder that cannot be opened has already been counted as a folder, but its contents
    // are left out of the totals.
    if (!child)
      continue;
    RelativeWalk(child, options, counts);
    CloseNt()(child);
  }
}

// The same walk opening each folder by its whole NT path.
void AbsoluteWalk(const std::wstring& nt_path,
                  const RelativeWalkOptions& options,
                  Counts* counts) {
  // Every open resolves the whole path from the root, so the cost grows with depth. That is the
  // figure compared against the relative walk.
  HANDLE folder = OpenFolderNt(nullptr, nt_path.data(), nt_path.size());
  if (!folder)
    return;
  std::vector<std::wstring> subfolders =
      CountOpenFolder(folder, options, counts);
  // Closed before recursing, so only one folder handle is open at a time. This differs from
  // RelativeWalk.
  CloseNt()(folder);
  for (const std::wstring& name : subfolders)
    AbsoluteWalk(nt_path + L'\\' + name, options, counts);
}

// The reference the scanner started from: FindFirstFileA on a short path.
void BareWalkA(const std::string& folder, Counts* counts) {
  WIN32_FIND_DATAA entry;
  // "*.*" matches every name, including names without a dot. The path has no long-path prefix, so
  // it is limited to MAX_PATH.
  HANDLE listing = FindFirstFileA((folder + "\\*.*").c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE)
    return;
  do {
    const char* name = entry.cFileName;
    if (name[0] == '.' &&
        (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
      // In a do-while, continue jumps to the loop test, so FindNextFileA still runs.
      continue;
    }
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ++counts->folders;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        ++counts->links;
      else
        BareWalkA(folder + "\\" + name, counts);
    } else {
      ++counts->files;
      counts->bytes += (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) |
                       entry.nFileSizeLow;
    }
  } while (FindNextFileA(listing, &entry));
  FindClose(listing);
}

// A walk over a shared stack of folders by |threads| threads, each listing
// folders with |list|. Order does not matter here; only the totals do.
Counts ParallelWalk(const std::wstring& root, ListFunction list, int threads) {
  // Guards pending, busy and total. The listing itself runs outside it.
  std::mutex lock;
  std::vector<std::wstring> pending = {root};
  // Number of threads holding a popped folder whose sub-folders have not yet been pushed.
  int busy = 0;
  Counts total;
  auto work = [&] {
    Counts mine;
    std::vector<std::wstring> found;
    while (true) {
      std::wstring folder;
      {
        std::unique_lock<std::mutex> guard(lock);
        // With the stack empty, a thread waits while another is busy, because that thread may
        // still push sub-folders. Sleep(0) gives up the time slice with the lock released.
        while (pending.empty() && busy > 0) {
          guard.unlock();
          Sleep(0);
          guard.lock();
        }
        // The stack is empty and no thread is busy, so nothing can be added any more and the
        // thread stops.
        if (pending.empty())
          break;
        folder = std::move(pending.back());
        pending.pop_back();
        ++busy;
      }
      found.clear();
      // The returned bool is ignored, so a folder that cannot be listed adds nothing beyond its
      // count in the parent.
      list(folder, [&](const Entry& entry) {
        if (IsDot(entry.name, entry.name_length))
          return;
        if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
          ++mine.folders;
          if (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            ++mine.links;
            return;
          }
          // Children get a trailing backslash, as ListFunction requires. The folder path already
          // ends in one.
          found.push_back(folder + std::wstring(entry.name, entry.name_length) +
                          L'\\');
        } else {
          ++mine.files;
          mine.bytes += entry.size;
        }
      });
      // This guard lasts to the end of the loop body, so the children are pushed and busy is
      // decreased in one step.
      std::lock_guard<std::mutex> guard(lock);
      for (auto& child : found)
        pending.push_back(std::move(child));
      --busy;
    }
    // Each thread adds its own totals once, at the end, so the counting itself needs no lock.
    std::lock_guard<std::mutex> guard(lock);
    total.files += mine.files;
    total.folders += mine.folders;
    total.links += mine.links;
    total.bytes += mine.bytes;
  };
  std::vector<std::thread> workers;
  // threads - 1 extra workers. The calling thread is the last worker, so with 1 no thread is
  // started.
  for (int i = 1; i < threads; ++i)
    workers.emplace_back(work);
  work();
  for (auto& worker : workers)
    worker.join();
  return total;
}

// CPU time of this process so far: what the walk costs beside the time
// spent waiting for the Wine server and the file system.
double ProcessCpuSeconds() {
  // Kernel and user time of the whole process, so with two threads it adds the CPU of both.
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  // FILETIME counts 100 ns units, so dividing by 1e7 gives seconds.
  auto seconds = [](const FILETIME& time) {
    return static_cast<double>(
               (static_cast<uint64_t>(time.dwHighDateTime) << 32) |
               time.dwLowDateTime) /
           1e7;
  };
  return seconds(kernel) + seconds(user);
}

// Seconds per listing of |folder| with |list|, over |repeats| listings.
double ListingSeconds(const std::wstring& folder,
                      ListFunction list,
                      int repeats,
                      size_t* entries) {
  // *entries keeps the count of the last listing, including "." and "..". The time returned is the
  // mean over the repeats.
  double start = Now();
  for (int i = 0; i < repeats; ++i) {
    *entries = 0;
    list(folder, [&](const Entry&) { ++*entries; });
  }
  return (Now() - start) / repeats;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  // With an even count the two middle values are averaged: {3,1,2,4} sorts to 1,2,3,4 and gives
  // (2+3)/2 = 2.5.
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: listing_bench <folder> [runs]\n");
    return 2;
  }
  // Each figure as soon as it is known: a full run takes minutes.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  const std::string folder = argv[1];
  // Zero, negative or unreadable run counts become 1, so Median never sees an empty vector.
  const int runs = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 3;
  // Each byte of the argument is widened on its own, so only ASCII paths map correctly. The "\\?\"
  // prefix lifts the MAX_PATH limit for the wide calls.
  std::wstring root = L"\\\\?\\" + std::wstring(folder.begin(), folder.end());
  if (root.back() != L'\\')
    root += L'\\';

  // Listing calls that fit ListFunction, used both for the per-listing costs and in ParallelWalk.
  struct Variant {
    const char* name;
    ListFunction list;
  } variants[] = {
      {"FindFirstFileExW basic, large fetch", ListFindExBasicLarge},
      {"FindFirstFileExW standard", ListFindExPlain},
      {"NtQueryDirectoryFile, 64 KiB buffer", ListNtQuery<64 * 1024>},
      {"NtQueryDirectoryFile, 1 MiB buffer", ListNtQuery<1024 * 1024>},
      {"GetFileInformationByHandleEx FileIdBothDirectoryInfo", ListByHandleEx},
  };

  // Walks that open folders through the native calls, single-threaded, so
  // the figure is what one folder open costs each way.
  const std::wstring nt_root =
      L"\\??\\" + root.substr(4, root.size() - (root.size() > 7 ? 5 : 4));
  // The order of these entries is the order of --only=1 to --only=4.
  struct NativeWalk {
    const char* name;
    bool relative;
    RelativeWalkOptions options;
  } native_walks[] = {
      {"NtOpenFile whole path, full info, 64 KiB",
       false,
       {kFileFullDirectoryInformation, 64 * 1024}},
      {"NtOpenFile relative, full info, 64 KiB",
       true,
       {kFileFullDirectoryInformation, 64 * 1024}},
      {"NtOpenFile relative, full info, 4 KiB",
       true,
       {kFileFullDirectoryInformation, 4 * 1024}},
      {"NtOpenFile relative, plain info, 64 KiB",
       true,
       {kFileDirectoryInformation, 64 * 1024}},
  };
  // Runs one native walk from the root. The relative walk needs the top folder opened first by its
  // NT path.
  auto run_native = [&](const NativeWalk& walk, Counts* counts) {
    if (!walk.relative) {
      AbsoluteWalk(nt_root, walk.options, counts);
      return;
    }
    HANDLE top = OpenFolderNt(nullptr, nt_root.data(), nt_root.size());
    if (!top)
      return;
    RelativeWalk(top, walk.options, counts);
    CloseNt()(top);
  };
  // --only=<n>: one walk of the nth native variant (0: FindFirstFileA),
  // for counting its Wine server calls from outside.
  if (argc >= 4 && std::string(argv[3]).rfind("--only=", 0) == 0) {
    // Skips the seven characters of "--only=". Only FindFirstFileA and the native walks can be
    // chosen here, not the Variants.
    int which = std::atoi(argv[3] + 7);
    Counts counts;
    double start = Now();
    if (which == 0)
      BareWalkA(folder, &counts);
    else
      run_native(native_walks[which - 1], &counts);
    std::printf("%.3f s; %llu files, %llu folders\n", Now() - start,
                static_cast<unsigned long long>(counts.files),
                static_cast<unsigned long long>(counts.folders));
    return 0;
  }

  // The warm-up walk also gives the reference counts that every later walk is checked against.
  Counts reference;
  BareWalkA(folder, &reference);  // warms the cache
  std::vector<double> bare_times;
  // Timed walks start after the warm-up, so each figure is for a tree already in the cache.
  for (int run = 0; run < runs; ++run) {
    Counts counts;
    double start = Now();
    BareWalkA(folder, &counts);
    bare_times.push_back(Now() - start);
  }
  const double bare = Median(bare_times);
  std::printf(
      "folder %s, %d runs, medians\n"
      "FindFirstFileA recursive walk: %.3f s; %llu files, %llu folders "
      "(%llu links), %llu bytes\n",
      folder.c_str(), runs, bare,
      static_cast<unsigned long long>(reference.files),
      static_cast<unsigned long long>(reference.folders),
      static_cast<unsigned long long>(reference.links),
      static_cast<unsigned long long>(reference.bytes));

  for (const NativeWalk& walk : native_walks) {
    std::vector<double> times;
    Counts counts;
    for (int run = 0; run < runs; ++run) {
      // Reset for each run, so the counts compared below are those of the last run.
      counts = Counts();
      double start = Now();
      run_native(walk, &counts);
      times.push_back(Now() - start);
    }
    double seconds = Median(times);
    std::printf("%-55s 1 thread : %.3f s = %.2fx FindFirstFileA", walk.name,
                seconds, seconds / bare);
    if (counts == reference) {
      std::printf("\n");
    } else {
      std::printf("; %llu files, %llu folders (%llu links), %llu bytes\n",
                  static_cast<unsigned long long>(counts.files),
                  static_cast<unsigned long long>(counts.folders),
                  static_cast<unsigned long long>(counts.links),
                  static_cast<unsigned long long>(counts.bytes));
    }
  }

  // What one listing costs: an empty folder against a large one, so the
  // difference is the cost per entry and the rest the cost per folder.
  wchar_t temp[MAX_PATH + 1];
  // GetTempPathW returns the path length without the terminator, and the path ends in a backslash.
  std::wstring empty(temp, GetTempPathW(MAX_PATH + 1, temp));
  // The process id in the name keeps two runs at the same time from sharing the folder.
  empty = L"\\\\?\\" + empty + L"listing-bench-" +
          std::to_wstring(GetCurrentProcessId()) + L"\\";
  // A failure here, for instance because the folder exists, is not checked.
  CreateDirectoryW(empty.c_str(), nullptr);
  const std::wstring large = L"\\\\?\\Z:\\usr\\bin\\";
  for (const Variant& variant : variants) {
    size_t none = 0, many = 0;
    // An empty folder still lists "." and "..", so none is usually 2. For example, 20 us for the
    // empty folder and 2.02 ms for 2002 entries give (2020 - 20) / (2002 - 2) = 1 us per entry.
    double per_folder = ListingSeconds(empty, variant.list, 200, &none);
    double listing = ListingSeconds(large, variant.list, 5, &many);
    std::printf(
        "%-55s per folder %.1f us, per entry %.2f us (Z:\\usr\\bin: %zu "
        "entries in %.2f ms)\n",
        variant.name, per_folder * 1e6,
        many > none ? (listing - per_folder) / (many - none) * 1e6 : 0.0, many,
        listing * 1e3);
  }
  // Removed only after every variant has listed it. A failure is not checked.
  RemoveDirectoryW(empty.c_str());

  for (const Variant& variant : variants) {
    // The same variant alone and then with two threads. The padding space after "thread" keeps the
    // columns aligned.
    for (int threads : {1, 2}) {
      std::vector<double> times;
      std::vector<double> cpu;
      Counts counts;
      for (int run = 0; run < runs; ++run) {
        double start = Now();
        double cpu_start = ProcessCpuSeconds();
        counts = ParallelWalk(root, variant.list, threads);
        times.push_back(Now() - start);
        // The CPU difference covers the whole process, so it also includes the threads' start-up
        // and joining.
        cpu.push_back(ProcessCpuSeconds() - cpu_start);
      }
      double seconds = Median(times);
      std::printf(
          "%-55s %d thread%s: %.3f s = %.2fx FindFirstFileA, own CPU %.3f s",
          variant.name, threads, threads > 1 ? "s" : " ", seconds,
          seconds / bare, Median(cpu));
      // The 8-bit walk cannot open folders whose names the code page
      // lacks, so it may find less than the others.
      if (counts == reference) {
        std::printf("\n");
      } else {
        std::printf("; %llu files, %llu folders (%llu links), %llu bytes\n",
                    static_cast<unsigned long long>(counts.files),
                    static_cast<unsigned long long>(counts.folders),
                    static_cast<unsigned long long>(counts.links),
                    static_cast<unsigned long long>(counts.bytes));
      }
    }
  }
  return 0;
}
