/*
 * Reads folder listings ahead of a depth-first walk on a pool of threads. Folders waiting to be
 * listed sit on pending_, a stack under one slim lock. Threads pop from the back, list outside the
 * lock and push the new subfolders in reverse so the first comes off next. The walk calls Take for
 * each folder in turn, listing it itself if no thread has started. It calls Release when it
 * leaves, which lowers held_bytes_ and wakes threads held back by the read-ahead limit. Stop, also
 * run by the destructor, clears the stack and joins the threads.
 */
#include "tests/kovrel/browser/folder_prefetcher_win.h"

#include <algorithm>

namespace client {

namespace {

// How often a thread waiting for work looks at the quit flag, which is
// raised without a notification.
constexpr DWORD kQuitPollMs = 20;

// Holds |lock_| exclusively for its scope; List releases and reacquires it underneath, so it is
// held again when the scope ends.
class Locked {
 public:
  explicit Locked(SRWLOCK* lock) : lock_(lock) {
    AcquireSRWLockExclusive(lock_);
  }
  ~Locked() { ReleaseSRWLockExclusive(lock_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  SRWLOCK* lock_;
};

}  // namespace

FolderPrefetcher::FolderPrefetcher(const WalkOptions& options,
                                   const std::atomic<bool>* quit_requested)
    : options_(options), quit_requested_(quit_requested) {}

FolderPrefetcher::~FolderPrefetcher() {
  Stop();
}

FolderNode* FolderPrefetcher::Start(std::unique_ptr<FolderNode> root) {
  root_ = std::move(root);
  {
    Locked locked(&lock_);
    // Queued before the threads start, so the first thread has work at once; Take on the root may
    // still list it on the calling thread first.
    pending_.push_back(root_.get());
  }
  for (int i = 0; i < options_.listing_threads; ++i)
    threads_.emplace_back(&FolderPrefetcher::ListingThread, this);
  return root_.get();
}

bool FolderPrefetcher::ShouldQuit() const {
  return quit_requested_ && quit_requested_->load(std::memory_order_relaxed);
}

void FolderPrefetcher::ListingThread() {
  Locked locked(&lock_);
  while (true) {
    // Timed waits let a quit request stop the threads even though nothing signals work_ready_ for
    // it.
    while (!stopping_ &&
           (pending_.empty() || held_bytes_ > options_.read_ahead_bytes)) {
      if (ShouldQuit())
        stopping_ = true;
      else
        SleepConditionVariableSRW(&work_ready_, &lock_, kQuitPollMs, 0);
    }
    if (stopping_ || ShouldQuit())
      return;
    FolderNode* folder = pending_.back();
    pending_.pop_back();
    List(folder);
  }
}

void FolderPrefetcher::List(FolderNode* folder) {
  // Set under the lock, so Take sees the folder is in hand and waits on listed_ instead of listing
  // it a second time.
  folder->state = FolderNode::State::kListing;
  ReleaseSRWLockExclusive(&lock_);

  bool readable = folder->listing.Read(folder->path);
  std::vector<std::unique_ptr<FolderNode>> subfolders;
  size_t bytes = folder->listing.MemoryBytes();
  for (const FolderListing::Entry& entry : folder->listing.entries()) {
    if (entry.kind != FolderListing::Kind::kFolder)
      continue;
    auto node = std::make_unique<FolderNode>();
    node->path = folder->path;
    node->path += folder->listing.WideName(entry);
    node->path += L'\\';
    bytes += sizeof(FolderNode) + node->path.capacity() * sizeof(wchar_t);
    subfolders.push_back(std::move(node));
  }
  if (options_.folders_listed)
    options_.folders_listed->fetch_add(1, std::memory_order_relaxed);

  AcquireSRWLockExclusive(&lock_);
  folder->subfolders = std::move(subfolders);
  folder->readable = readable;
  folder->counted_bytes = bytes;
  folder->state = FolderNode::State::kListed;
  held_bytes_ += bytes;
  // The walk enters the first subfolder first, so it goes on top.
  for (auto it = folder->subfolders.rbegin(); it != folder->subfolders.rend();
       ++it) {
    pending_.push_back(it->get());
  }
  WakeAllConditionVariable(&listed_);
  if (!folder->subfolders.empty())
    WakeAllConditionVariable(&work_ready_);
}

bool FolderPrefetcher::Take(FolderNode* folder) {
  Locked locked(&lock_);
  // Removed from pending_ first so no thread lists it as well; std::next(it).base() turns the
  // reverse iterator into the forward one naming the same element.
  if (folder->state == FolderNode::State::kPending) {
    // Usually at the top: the walk asks in the order folders were queued.
    auto it = std::find(pending_.rbegin(), pending_.rend(), folder);
    if (it != pending_.rend())
      pending_.erase(std::next(it).base());
    List(folder);
  }
  while (folder->state != FolderNode::State::kListed)
    SleepConditionVariableSRW(&listed_, &lock_, INFINITE, 0);
  return folder->readable;
}

void FolderPrefetcher::Release(FolderNode* folder) {
  std::vector<std::unique_ptr<FolderNode>> subfolders;
  {
    Locked locked(&lock_);
    // min keeps held_bytes_ from wrapping below zero, and zeroing counted_bytes makes a second
    // Release subtract nothing.
    held_bytes_ -= std::min(held_bytes_, folder->counted_bytes);
    folder->counted_bytes = 0;
    subfolders.swap(folder->subfolders);
  }
  folder->listing.Clear();
  WakeAllConditionVariable(&work_ready_);
  // Freed outside the lock.
  subfolders.clear();
}

void FolderPrefetcher::Stop() {
  {
    Locked locked(&lock_);
    stopping_ = true;
    // Threads in the middle of List finish that folder, then return at their next loop test; a
    // second Stop finds no threads to join.
    pending_.clear();
  }
  WakeAllConditionVariable(&work_ready_);
  for (std::thread& thread : threads_)
    thread.join();
  threads_.clear();
}

}  // namespace client
