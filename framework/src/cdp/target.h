// Target domain: making, attaching to and closing pages, and hearing that
// they ended.

#ifndef KOVREL_FRAMEWORK_CDP_TARGET_H_
#define KOVREL_FRAMEWORK_CDP_TARGET_H_

#include <string>

#include "cdp/response.h"

namespace cdp {
namespace target {

struct CreateTargetResult {
  std::string target_id;
};
struct CreateTarget {
  static constexpr const char kMethod[] = "Target.createTarget";
  using Result = CreateTargetResult;
  std::string url;
  std::string browser_context_id;  // empty: the default context
};

struct AttachToTargetResult {
  std::string session_id;
};
// Always a flattened session: its messages share the browser's connection.
struct AttachToTarget {
  static constexpr const char kMethod[] = "Target.attachToTarget";
  using Result = AttachToTargetResult;
  std::string target_id;
};

// Lets a session go; the page runs on if it was waiting for it.
struct DetachFromTarget {
  static constexpr const char kMethod[] = "Target.detachFromTarget";
  using Result = Empty;
  std::string session_id;
};

struct CloseTarget {
  static constexpr const char kMethod[] = "Target.closeTarget";
  using Result = Empty;
  std::string target_id;
};

struct CreateBrowserContextResult {
  std::string browser_context_id;
};
// A context of its own: storage and cookies apart from the default one.
struct CreateBrowserContext {
  static constexpr const char kMethod[] = "Target.createBrowserContext";
  using Result = CreateBrowserContextResult;
};

struct DisposeBrowserContext {
  static constexpr const char kMethod[] = "Target.disposeBrowserContext";
  using Result = Empty;
  std::string browser_context_id;
};

// Reports every target's creation (Target.targetCreated) while on.
struct SetDiscoverTargets {
  static constexpr const char kMethod[] = "Target.setDiscoverTargets";
  using Result = Empty;
  bool discover = false;
};

struct TargetInfo {
  std::string target_id;
  std::string type;  // "page", "iframe", "worker", …
  std::string url;
  std::string opener_id;  // empty when no page opened it
};

// Attaches a flattened session to every new page as the browser makes it
// (Target.attachedToTarget), other kinds of target left alone. With
// |wait_for_debugger_on_start| a new page holds its first navigation until
// its session says Runtime.runIfWaitingForDebugger (or detaches).
struct SetAutoAttach {
  static constexpr const char kMethod[] = "Target.setAutoAttach";
  using Result = Empty;
  bool auto_attach = true;
  bool wait_for_debugger_on_start = true;
};
struct AttachedToTarget {
  static constexpr const char kMethod[] = "Target.attachedToTarget";
  std::string session_id;
  TargetInfo target_info;
  bool waiting_for_debugger = false;
};
struct TargetCreated {
  static constexpr const char kMethod[] = "Target.targetCreated";
  TargetInfo target_info;
};

struct TargetDestroyed {
  static constexpr const char kMethod[] = "Target.targetDestroyed";
  std::string target_id;
};
struct DetachedFromTarget {
  static constexpr const char kMethod[] = "Target.detachedFromTarget";
  std::string session_id;
  std::string target_id;
};
struct TargetCrashed {
  static constexpr const char kMethod[] = "Target.targetCrashed";
  std::string target_id;
  std::string status;  // "crashed", "killed", "oom", …
};

Json ToJson(const CreateTarget& command);
Json ToJson(const AttachToTarget& command);
Json ToJson(const CloseTarget& command);
Json ToJson(const DetachFromTarget& command);
Json ToJson(const SetAutoAttach& command);
bool FromJson(const Json& json, AttachedToTarget* event);
Json ToJson(const CreateBrowserContext&);
Json ToJson(const DisposeBrowserContext& command);
bool FromJson(const Json& json, CreateBrowserContextResult* result);
bool FromJson(const Json& json, CreateTargetResult* result);
bool FromJson(const Json& json, AttachToTargetResult* result);
Json ToJson(const SetDiscoverTargets& command);
bool FromJson(const Json& json, TargetCreated* event);
bool FromJson(const Json& json, TargetDestroyed* event);
bool FromJson(const Json& json, DetachedFromTarget* event);
bool FromJson(const Json& json, TargetCrashed* event);

}  // namespace target
}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_TARGET_H_
