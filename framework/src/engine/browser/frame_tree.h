// A browser's frames by protocol id, and the main script context of each.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_FRAME_TREE_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_FRAME_TREE_H_

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/browser/frame_impl.h"
#include "engine/browser/page_host.h"

namespace engine {

class FrameTree : public PageFeature {
 public:
  // |on_detached| hears the identifier of each frame that went away.
  FrameTree(FrameHost* host, std::function<void(int64)> on_detached);

  // The page exists: its main frame has the target's id.
  CefRefPtr<FrameImpl> SetMain(const std::string& target_id);
  // A new page took the place of one that was lost with its browser
  // process: every frame of the old one is detached (and reported), and the
  // new main frame has |target_id|.
  CefRefPtr<FrameImpl> Replace(const std::string& target_id);
  CefRefPtr<FrameImpl> main();
  std::string main_id();

  // The frame |frame_id|, made (under |parent_id|) if it is new.
  CefRefPtr<FrameImpl> FrameFor(const std::string& frame_id,
                                const std::string& parent_id);
  CefRefPtr<FrameImpl> Find(const std::string& frame_id);
  CefRefPtr<FrameImpl> FindByIdentifier(int64 identifier);
  CefRefPtr<FrameImpl> FindByName(const CefString& name);
  size_t Count();
  std::vector<int64> Identifiers();
  std::vector<CefString> Names();
  void DetachAll();

  int ContextIdOfFrame(const std::string& frame_id);
  // The frame whose main script context |context_id| is; null for others.
  CefRefPtr<FrameImpl> FrameOfContext(int context_id);
  // Whether |context_id| is the main frame's own document.
  bool IsMainContext(int context_id);

  // PageFeature:
  void Subscribe(cdp::Session& session) override;

 private:
  FrameHost* const host_;
  const std::function<void(int64)> on_detached_;
  std::mutex mutex_;  // guards everything below
  std::map<std::string, CefRefPtr<FrameImpl>> frames_;  // by protocol id
  CefRefPtr<FrameImpl> main_frame_;
  std::string main_id_;
  std::map<std::string, int> contexts_;        // frame id -> context id
  std::map<int, std::string> context_frames_;  // the reverse
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_FRAME_TREE_H_
