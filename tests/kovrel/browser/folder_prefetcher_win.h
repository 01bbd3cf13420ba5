#ifndef KOVREL_BROWSER_FOLDER_PREFETCHER_WIN_H_
#define KOVREL_BROWSER_FOLDER_PREFETCHER_WIN_H_

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/kovrel/browser/folder_listing_win.h"

namespace client {

// How a walk lists its folders.
struct WalkOptions {
  // Threads that list folders ahead of the walk; with none, the walk lists
  // every folder itself when it gets there. Under Wine 8 on a 2-core
  // machine two measured faster than the walk alone and one slower: with a
  // single thread the walk keeps catching up and waiting for the listing in
  // hand (scan_bench with SCAN_BENCH_LISTING_THREADS compares).
  int listing_threads = 2;
  // Listings read ahead and not yet walked past may hold about this much
  // memory before the listing threads wait for the walk to catch up.
  size_t read_ahead_bytes = 1024 * 1024;
  // Counts every folder listed, by whichever thread (for tests).
  std::atomic<uint64_t>* folders_listed = nullptr;
};

// One folder of a walk. Its listing, once read, stays until the walk has
// left the folder; a folder entry that is walked into has a node of its own
// in |subfolders|, in listing order.
struct FolderNode {
  enum class State { kPending, kListing, kListed };

  std::wstring path;  // long form, ending in a backslash
  FolderListing listing;
  std::vector<std::unique_ptr<FolderNode>> subfolders;
  // Written under the prefetcher's lock until the walk has taken the node.
  State state = State::kPending;
  bool readable = false;
  size_t counted_bytes = 0;  // what the node adds to the read-ahead
};

// Lists the folders of one walk on threads of its own, in the order the
// walk will enter them, ahead of it. The walk asks for each folder in turn
// with Take(); a folder nobody has begun to list yet is listed by the
// asking thread at once, so the walk never waits behind read-ahead it does
// not need, and it makes progress whatever the threads do.
//
// Memory: listings read ahead are bounded by WalkOptions::read_ahead_bytes;
// beyond that, the walk holds the listings of the folders it is inside.
class FolderPrefetcher {
 public:
  // |quit_requested| (may be null) stops the threads too.
  FolderPrefetcher(const WalkOptions& options,
                   const std::atomic<bool>* quit_requested);
  // Stops and joins the threads.
  ~FolderPrefetcher();

  FolderPrefetcher(const FolderPrefetcher&) = delete;
  FolderPrefetcher& operator=(const FolderPrefetcher&) = delete;

  // Starts reading ahead below |root|, whose path is set, and returns it.
  FolderNode* Start(std::unique_ptr<FolderNode> root);

  // Waits until |folder| is listed (listing it here if no thread has begun)
  // and returns whether it could be read. After this no listing thread
  // touches |folder| again.
  bool Take(FolderNode* folder);

  // The walk has left |folder|: its listing and the nodes below it are
  // freed. Only for folders taken, whose subfolders have all been taken,
  // or after Stop().
  void Release(FolderNode* folder);

  // Ends the read-ahead and joins the threads. Returns at once when they
  // are already gone.
  void Stop();

 private:
  void ListingThread();
  // Called and returns with |lock_| held; lists |folder| outside it and
  // files the result under it.
  void List(FolderNode* folder);
  bool ShouldQuit() const;

  const WalkOptions options_;
  const std::atomic<bool>* const quit_requested_;
  std::unique_ptr<FolderNode> root_;

  // Slim locks and condition variables rather than the C++ ones: under Wine
  // those wait through the Wine server, which the listings keep busy, while
  // these wait on the address alone.
  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE work_ready_ = CONDITION_VARIABLE_INIT;  // folders, stop
  CONDITION_VARIABLE listed_ = CONDITION_VARIABLE_INIT;  // a listing is filed
  std::vector<FolderNode*> pending_;  // guarded; next to list at the back
  size_t held_bytes_ = 0;             // guarded
  bool stopping_ = false;             // guarded
  std::vector<std::thread> threads_;
};

}  // namespace client

#endif  // KOVREL_BROWSER_FOLDER_PREFETCHER_WIN_H_
