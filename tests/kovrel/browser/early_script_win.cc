/*
 * Generates a data script on a background thread before any request for it arrives, and hands it
 * to the first matching request. EarlyScript copies the base environment, points its cancellation
 * flag and progress-title sink at itself, and starts Run, which writes text_ and then sets done_.
 * Titles offered before a request takes the script are held, the newest replacing older ones.
 * HandTo records the request's generation, forwards the held title under it, and waits on done_
 * while polling the request's cancellation. EarlyScriptSlot keeps at most one such script per
 * process, and Take always removes it from the slot.
 */
#include "tests/kovrel/browser/early_script_win.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "tests/kovrel/browser/data_scripts.h"
#include "tests/kovrel/browser/walk_control.h"

namespace client {

namespace {

// How often a request waiting for the early script looks whether it was
// cancelled, which comes without a notification.
constexpr DWORD kCancelPollMs = 20;

// Lower-cases a copy of the text, so |needle| must already be lower case to match.
bool ContainsIgnoringCase(const std::string& text, const char* needle) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return lower.find(needle) != std::string::npos;
}

}  // namespace

bool DataScriptOfPage(const std::string& url, DataScript* script) {
  if (ContainsIgnoringCase(url, "treesize.html") ||
      ContainsIgnoringCase(url, "fileexplorer.html")) {
    *script = DataScript::kTree;
    return true;
  }
  if (ContainsIgnoringCase(url, "fileextension.html")) {
    *script = DataScript::kExtensions;
    return true;
  }
  return false;
}

EarlyScript::EarlyScript(DataScript script,
                         std::string folder,
                         const ScanEnvironment& base,
                         const WalkOptions& options)
    : script_(script),
      folder_(std::move(folder)),
      environment_(base),
      options_(options),
      titles_(base.progress_titles),
      done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  // These fields are set before the thread starts, since Run reads environment_ from its first
  // step.
  environment_.progress_titles = this;
  // Titles then arrive with generation 0; Offer holds them until a request supplies its
  // generation.
  environment_.generation = 0;
  environment_.cancelled = &cancelled_;
  thread_ = std::thread(&EarlyScript::Run, this);
}

EarlyScript::~EarlyScript() {
  // Cancelling first makes a running walk stop at its next folder instead of finishing before the
  // join.
  Cancel();
  if (thread_.joinable())
    thread_.join();
  if (done_)
    CloseHandle(done_);
}

void EarlyScript::Run() {
  if (script_ == DataScript::kTree)
    BuildTreeScriptOf(folder_, text_, environment_, options_);
  else
    BuildExtensionScriptOf(folder_, text_, environment_, options_);
  // Set only after text_ is complete; HandTo reads text_ only once this event fires.
  SetEvent(done_);
}

bool EarlyScript::HandTo(const WalkControl& control, std::string& target) {
  {
    std::lock_guard<std::mutex> guard(title_lock_);
    generation_ = control.generation();
    // Under the lock, so that no newer title of the walk can reach the
    // relay before this older one.
    if (has_held_title_ && titles_) {
      titles_->Offer(held_window_, generation_, std::move(held_title_));
      has_held_title_ = false;
    }
  }
  // With no event, joining the thread is the only way to know text_ is final.
  if (!done_) {
    // Out of handles: wait without looking at cancellation.
    thread_.join();
  }
  // Checks the request's cancellation every 20 ms while the walk is still running.
  while (done_ && WaitForSingleObject(done_, kCancelPollMs) == WAIT_TIMEOUT) {
    if (control.cancelled()) {
      Cancel();
      return false;
    }
  }
  // Checked again because cancellation can arrive just as the walk finishes.
  if (control.cancelled())
    return false;
  target = std::move(text_);
  return true;
}

// The incoming generation is ignored: titles are relayed under the taking request's generation.
void EarlyScript::Offer(HWND window, uint64_t, std::wstring title) {
  std::lock_guard<std::mutex> guard(title_lock_);
  if (generation_ != 0) {
    if (titles_)
      titles_->Offer(window, generation_, std::move(title));
    return;
  }
  // Only the newest title is held; each call overwrites the previous one.
  has_held_title_ = true;
  held_window_ = window;
  held_title_ = std::move(title);
}

EarlyScriptSlot* EarlyScriptSlot::Process() {
  // Never destroyed: the application drops its early script before it ends.
  static EarlyScriptSlot* slot = new EarlyScriptSlot();
  return slot;
}

void EarlyScriptSlot::Start(DataScript script,
                            const std::string& folder,
                            const ScanEnvironment& base,
                            const WalkOptions& options) {
  // The old script is stopped and joined outside lock_, before the new one starts.
  Drop();
  auto early = std::make_unique<EarlyScript>(script, folder, base, options);
  std::lock_guard<std::mutex> guard(lock_);
  early_ = std::move(early);
}

std::unique_ptr<EarlyScript> EarlyScriptSlot::Release() {
  std::lock_guard<std::mutex> guard(lock_);
  return std::move(early_);
}

bool EarlyScriptSlot::Take(DataScript script,
                           const std::string& folder,
                           const WalkControl& control,
                           std::string& target) {
  std::unique_ptr<EarlyScript> early = Release();
  if (!early)
    return false;
  // When it does not match, |early| is destroyed on return, which cancels and joins its walk.
  if (!early->Matches(script, folder))
    return false;  // stopped and joined as |early| goes
  // True is returned even when HandTo reports cancellation; |target| is then left unchanged.
  early->HandTo(control, target);
  return true;
}

void EarlyScriptSlot::Drop() {
  // Joined outside the lock: a request asking meanwhile walks afresh.
  Release().reset();
}

}  // namespace client
