/*
 * Keeps a browser's frames keyed by protocol frame id, creating frame objects as the session
 * reports attachments and dropping them on detachment. It also maps each frame to its default
 * script context and back. SetMain or Replace makes the main frame, and the handlers installed by
 * Subscribe grow and shrink the map. One mutex guards all state; Replace and the detach handler
 * report and detach frames only after releasing it.
 */
#include "engine/browser/frame_tree.h"

#include <atomic>

#include "cdp/page.h"
#include "cdp/runtime.h"

namespace engine {

namespace {

// Frame identifiers are unique across browsers, as the application expects.
std::atomic<int64> g_next_frame_identifier{1};

}  // namespace

FrameTree::FrameTree(FrameHost* host, std::function<void(int64)> on_detached)
    : host_(host), on_detached_(std::move(on_detached)) {}

CefRefPtr<FrameImpl> FrameTree::SetMain(const std::string& target_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  main_id_ = target_id;
  // Each new frame takes the next value of the shared atomic counter: the first frame gets 1, the
  // next 2, and so on.
  main_frame_ = new FrameImpl(host_, target_id, g_next_frame_identifier++,
                              /*is_main=*/true);
  frames_[target_id] = main_frame_;
  return main_frame_;
}

CefRefPtr<FrameImpl> FrameTree::Replace(const std::string& target_id) {
  // The old frames move out under the lock and are reported and detached after it, so a callback
  // that re-enters the tree does not block on the held mutex.
  std::map<std::string, CefRefPtr<FrameImpl>> gone;
  CefRefPtr<FrameImpl> main;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    gone.swap(frames_);
    // Context ids belong to the lost page; keeping them would aim evaluations at contexts that are
    // gone.
    contexts_.clear();
    context_frames_.clear();
    main_id_ = target_id;
    main_frame_ = new FrameImpl(host_, target_id, g_next_frame_identifier++,
                                /*is_main=*/true);
    frames_[target_id] = main_frame_;
    main = main_frame_;
  }
  for (auto& entry : gone) {
    // The old main frame is in the swapped-out map too, so it is reported and detached like the
    // rest.
    if (on_detached_)
      on_detached_(entry.second->GetIdentifier());
    entry.second->Detach();
  }
  return main;
}

CefRefPtr<FrameImpl> FrameTree::main() {
  std::lock_guard<std::mutex> lock(mutex_);
  return main_frame_;
}

std::string FrameTree::main_id() {
  std::lock_guard<std::mutex> lock(mutex_);
  return main_id_;
}

CefRefPtr<FrameImpl> FrameTree::FrameFor(const std::string& frame_id,
                                         const std::string& parent_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = frames_.find(frame_id);
  // A repeated attach returns the existing frame and ignores the new parent id.
  if (it != frames_.end())
    return it->second;
  CefRefPtr<FrameImpl> frame = new FrameImpl(
      host_, frame_id, g_next_frame_identifier++, /*is_main=*/false);
  // An unknown or empty parent id leaves the frame without a parent.
  auto parent = frames_.find(parent_id);
  if (parent != frames_.end())
    frame->SetParent(parent->second);
  frames_[frame_id] = frame;
  return frame;
}

CefRefPtr<FrameImpl> FrameTree::Find(const std::string& frame_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = frames_.find(frame_id);
  return it == frames_.end() ? nullptr : it->second;
}

CefRefPtr<FrameImpl> FrameTree::FindByIdentifier(int64 identifier) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A linear scan where the first match in protocol-id order wins. For example, two frames named
  // "x" yield the one whose id sorts first.
  for (auto& entry : frames_) {
    if (entry.second->GetIdentifier() == identifier)
      return entry.second;
  }
  return nullptr;
}

CefRefPtr<FrameImpl> FrameTree::FindByName(const CefString& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& entry : frames_) {
    if (entry.second->GetName() == name)
      return entry.second;
  }
  return nullptr;
}

size_t FrameTree::Count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_.size();
}

std::vector<int64> FrameTree::Identifiers() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<int64> identifiers;
  for (auto& entry : frames_)
    identifiers.push_back(entry.second->GetIdentifier());
  return identifiers;
}

std::vector<CefString> FrameTree::Names() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<CefString> names;
  for (auto& entry : frames_)
    names.push_back(entry.second->GetName());
  return names;
}

void FrameTree::DetachAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Frames stay in the map afterwards, so Find and Count still see them; each now only reports
  // itself invalid.
  for (auto& frame : frames_)
    frame.second->Detach();
}

int FrameTree::ContextIdOfFrame(const std::string& frame_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = contexts_.find(frame_id);
  return it == contexts_.end() ? 0 : it->second;
}

CefRefPtr<FrameImpl> FrameTree::FrameOfContext(int context_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = context_frames_.find(context_id);
  // Null when the context was never recorded or its frame has since left the tree.
  if (it == context_frames_.end())
    return nullptr;
  auto frame = frames_.find(it->second);
  return frame == frames_.end() ? nullptr : frame->second;
}

bool FrameTree::IsMainContext(int context_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = contexts_.find(main_id_);
  // A main frame without a known context has none to match.
  return context_id == (it == contexts_.end() ? 0 : it->second);
}

void FrameTree::Subscribe(cdp::Session& session) {
  session.On<cdp::page::FrameAttached>(
      [this](const cdp::page::FrameAttached& e) {
        FrameFor(e.frame_id, e.parent_frame_id);
      });
  session.On<cdp::page::FrameDetached>(
      [this](const cdp::page::FrameDetached& e) {
        CefRefPtr<FrameImpl> gone;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          auto it = frames_.find(e.frame_id);
          // A detach event never removes the main frame; only Replace swaps it out.
          if (it == frames_.end() || it->second == main_frame_)
            return;
          gone = it->second;
          frames_.erase(it);
        }
        // The frame is reported and detached outside the lock, as in Replace.
        if (on_detached_)
          on_detached_(gone->GetIdentifier());
        gone->Detach();
      });
  session.On<cdp::runtime::ExecutionContextCreated>(
      [this](const cdp::runtime::ExecutionContextCreated& e) {
        // Only a frame's default context is recorded, so other contexts in the same frame cannot
        // overwrite it.
        if (!e.is_default)
          return;
        std::lock_guard<std::mutex> lock(mutex_);
        contexts_[e.frame_id] = e.context_id;
        context_frames_[e.context_id] = e.frame_id;
      });
  session.On<cdp::runtime::ExecutionContextsCleared>(
      [this](const cdp::runtime::ExecutionContextsCleared&) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Afterwards ContextIdOfFrame answers 0 until a new default context is created.
        contexts_.clear();
      });
}

}  // namespace engine
