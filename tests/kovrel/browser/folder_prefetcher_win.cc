#include "tests/kovrel/browser/folder_prefetcher_win.h"

#include <algorithm>
#include <chrono>

namespace client {

namespace {

// How often a thread waiting for work looks at the quit flag, which is
// raised without a notification.
constexpr std::chrono::milliseconds kQuitPoll(20);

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
    std::lock_guard<std::mutex> guard(lock_);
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
  std::unique_lock<std::mutex> lock(lock_);
  while (true) {
    while (!stopping_ &&
           (pending_.empty() || held_bytes_ > options_.read_ahead_bytes)) {
      if (ShouldQuit())
        stopping_ = true;
      else
        work_ready_.wait_for(lock, kQuitPoll);
    }
    if (stopping_ || ShouldQuit())
      return;
    FolderNode* folder = pending_.back();
    pending_.pop_back();
    List(folder, lock);
  }
}

void FolderPrefetcher::List(FolderNode* folder,
                            std::unique_lock<std::mutex>& lock) {
  folder->state = FolderNode::State::kListing;
  lock.unlock();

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

  lock.lock();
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
  listed_.notify_all();
  if (!folder->subfolders.empty())
    work_ready_.notify_all();
}

bool FolderPrefetcher::Take(FolderNode* folder) {
  std::unique_lock<std::mutex> lock(lock_);
  if (folder->state == FolderNode::State::kPending) {
    // Usually at the top: the walk asks in the order folders were queued.
    auto it = std::find(pending_.rbegin(), pending_.rend(), folder);
    if (it != pending_.rend())
      pending_.erase(std::next(it).base());
    List(folder, lock);
  }
  listed_.wait(
      lock, [folder] { return folder->state == FolderNode::State::kListed; });
  return folder->readable;
}

void FolderPrefetcher::Release(FolderNode* folder) {
  std::vector<std::unique_ptr<FolderNode>> subfolders;
  {
    std::lock_guard<std::mutex> guard(lock_);
    held_bytes_ -= std::min(held_bytes_, folder->counted_bytes);
    folder->counted_bytes = 0;
    subfolders.swap(folder->subfolders);
  }
  folder->listing.Clear();
  work_ready_.notify_all();
  // Freed outside the lock.
  subfolders.clear();
}

void FolderPrefetcher::Stop() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
    pending_.clear();
  }
  work_ready_.notify_all();
  for (std::thread& thread : threads_)
    thread.join();
  threads_.clear();
}

}  // namespace client
