/*
 * Manages the DevTools sessions the browser attaches to new pages, so a new page can be held until
 * the code that will own it claims its session. With holding on, each attached page is parked in
 * unclaimed_ until Claim hands it over. Release lets it run and detaches, and Close runs and
 * closes it. Claims, releases and closes that arrive before the attach wait in claims_, released_
 * and to_close_; OnAttached applies them, and OnDestroyed clears them. Attach must come first;
 * Detach forgets everything and fails pending claims. Without holding, Claim attaches by hand.
 */
#include "engine/browser/page_attachments.h"

#include "cdp/runtime.h"
#include "cdp/typed_connection.h"
#include "include/base/cef_logging.h"

namespace engine {

PageAttachments* PageAttachments::Get() {
  // One instance per process, made on first use.
  static PageAttachments attachments;
  return &attachments;
}

void PageAttachments::Attach(devtools::DevToolsConnection* connection,
                             bool hold,
                             int timeout_ms) {
  cdp::TypedConnection typed(connection);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    connection_ = connection;
    // The handler ids are kept so Detach can remove them from the connection. Only events of the
    // browser-level session are acted on, except target destruction.
    subscriptions_.push_back(typed.On<cdp::target::AttachedToTarget>(
        [this](const cdp::target::AttachedToTarget& e,
               const std::string& session) {
          // Pages attached inside a page's session are its own business.
          if (session.empty())
            OnAttached(e);
        }));
    subscriptions_.push_back(typed.On<cdp::target::DetachedFromTarget>(
        [this](const cdp::target::DetachedFromTarget& e,
               const std::string& session) {
          if (session.empty())
            OnDetached(e.session_id);
        }));
    subscriptions_.push_back(typed.On<cdp::target::TargetDestroyed>(
        [this](const cdp::target::TargetDestroyed& e, const std::string&) {
          OnDestroyed(e.target_id);
        }));
  }
  // Without holding the handlers stay registered, but OnAttached ignores every attach event.
  if (!hold)
    return;
  {
    // Pages attached while the command is on its way are held too.
    std::lock_guard<std::mutex> lock(mutex_);
    holding_ = true;
  }
  cdp::Response<cdp::Empty> answer =
      typed.SendSync(cdp::target::SetAutoAttach{}, timeout_ms);
  std::lock_guard<std::mutex> lock(mutex_);
  // holding_ ends as the command's outcome. After a failure, Claim attaches by hand.
  holding_ = answer.ok;
  if (!answer.ok) {
    LOG(WARNING) << "New pages cannot be held until they are set up ("
                 << answer.error_message
                 << "); a popup may run before its browser listens.";
  }
}

void PageAttachments::Detach() {
  std::map<std::string, Claimer> claims;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (connection_) {
      for (int id : subscriptions_)
        connection_->RemoveEventHandler(id);
    }
    subscriptions_.clear();
    connection_ = nullptr;
    holding_ = false;
    unclaimed_.clear();
    claimed_.clear();
    released_.clear();
    to_close_.clear();
    // Pending claims are moved out and called after the lock is released, each with an error, so a
    // claimer may call back into this object without deadlocking on mutex_.
    claims.swap(claims_);
  }
  Attachment none;
  none.error = "the browser engine stopped";
  for (auto& claim : claims)
    claim.second(none);
}

void PageAttachments::Claim(const std::string& target_id, Claimer claimer) {
  Attachment attachment;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Three cases. With no connection the claim fails. Without holding the attachment stays empty,
    // which leads to AttachExplicitly. With holding, a parked page is handed over, or the claim
    // waits.
    if (!connection_) {
      attachment.error = "the browser engine is not running";
    } else if (!holding_) {
      // Falls through to attaching by hand, below.
    } else {
      auto found = unclaimed_.find(target_id);
      if (found == unclaimed_.end()) {
        // The claim waits for OnAttached, OnDestroyed or Detach to answer it. A second claim for
        // the same target replaces the first, and the replaced claimer is never called.
        claims_[target_id] = std::move(claimer);
        return;
      }
      attachment = found->second;
      unclaimed_.erase(found);
      claimed_[target_id] = attachment.session_id;
    }
  }
  // Only the not-holding branch leaves both the session and the error empty.
  if (attachment.session_id.empty() && attachment.error.empty()) {
    AttachExplicitly(target_id, std::move(claimer));
    return;
  }
  claimer(attachment);
}

void PageAttachments::Release(const std::string& target_id) {
  std::string session;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = unclaimed_.find(target_id);
    // A page released before its attach is remembered, so OnAttached lets it run and detaches at
    // once.
    if (found == unclaimed_.end()) {
      released_.insert(target_id);
      return;
    }
    session = found->second.session_id;
    unclaimed_.erase(found);
  }
  Let(session);
}

void PageAttachments::Close(const std::string& target_id) {
  std::string session;
  devtools::DevToolsConnection* connection;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    connection = connection_;
    if (!connection)
      return;
    auto found = unclaimed_.find(target_id);
    if (found != unclaimed_.end()) {
      session = found->second.session_id;
      unclaimed_.erase(found);
    } else if (holding_ && !claimed_.count(target_id)) {
      to_close_.insert(target_id);
      return;
    }
  }
  if (!session.empty()) {
    // A parked page may be waiting, so it is let run before it is closed.
    RunAndClose(session, target_id);
    return;
  }
  cdp::TypedConnection(connection).Send(cdp::target::CloseTarget{target_id});
}

void PageAttachments::ExpectSecondSession(const std::string& target_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The count records how many extra attach events for an already-known page OnAttached should
  // swallow. Example: two calls let the next two such events pass silently. Nothing is counted
  // without holding.
  if (holding_)
    ++second_sessions_[target_id];
}

void PageAttachments::OnAttached(const cdp::target::AttachedToTarget& event) {
  const std::string& target = event.target_info.target_id;
  Attachment attachment;
  attachment.session_id = event.session_id;
  attachment.waiting = event.waiting_for_debugger;
  Claimer claimer;
  bool surplus = false, released = false, close = false;
  devtools::DevToolsConnection* connection;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Without holding, the only sessions are those attached by hand.
    if (!connection_ || !holding_)
      return;
    connection = connection_;
    // Targets other than pages are never held; they are let run and detached.
    if (event.target_info.type != "page") {
      released = true;
    } else if (claimed_.count(target) || unclaimed_.count(target)) {
      auto expected = second_sessions_.find(target);
      if (expected != second_sessions_.end()) {
        if (--expected->second == 0)
          second_sessions_.erase(expected);
        return;
      }
      // The page has a session already (one of ours attached by hand, or
      // the browser telling twice): the first one keeps it.
      surplus = true;
    } else if (released_.erase(target)) {
      released = true;
    } else if (to_close_.erase(target)) {
      close = true;
    } else {
      auto claim = claims_.find(target);
      if (claim == claims_.end()) {
        unclaimed_[target] = attachment;
        return;
      }
      claimer = std::move(claim->second);
      claims_.erase(claim);
      claimed_[target] = attachment.session_id;
    }
  }
  // The chosen action runs after the lock is released, because Let and RunAndClose take it again
  // and the claimer may call back in.
  if (surplus) {
    cdp::TypedConnection(connection)
        .Send(cdp::target::DetachFromTarget{attachment.session_id});
  } else if (released) {
    Let(attachment.session_id);
  } else if (close) {
    RunAndClose(attachment.session_id, target);
  } else {
    claimer(attachment);
  }
}

void PageAttachments::OnDetached(const std::string& session_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Sessions are searched by id, and only the first match is erased. The pending claims and sets
  // keyed by target are left to OnDestroyed.
  for (auto it = unclaimed_.begin(); it != unclaimed_.end(); ++it) {
    if (it->second.session_id == session_id) {
      unclaimed_.erase(it);
      break;
    }
  }
  for (auto it = claimed_.begin(); it != claimed_.end(); ++it) {
    if (it->second == session_id) {
      claimed_.erase(it);
      break;
    }
  }
}

void PageAttachments::OnDestroyed(const std::string& target_id) {
  Claimer claimer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The target is dropped from every record. Only a waiting claim needs an answer, and it gets
    // an error.
    unclaimed_.erase(target_id);
    claimed_.erase(target_id);
    released_.erase(target_id);
    to_close_.erase(target_id);
    auto claim = claims_.find(target_id);
    if (claim == claims_.end())
      return;
    claimer = std::move(claim->second);
    claims_.erase(claim);
  }
  Attachment none;
  none.error = "the page closed before it could be attached";
  claimer(none);
}

void PageAttachments::AttachExplicitly(const std::string& target_id,
                                       Claimer claimer) {
  devtools::DevToolsConnection* connection;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    connection = connection_;
  }
  if (!connection) {
    Attachment none;
    none.error = "the browser engine is not running";
    claimer(none);
    return;
  }
  // A successful reply records the session in claimed_, so Close and OnAttached see the page as
  // taken. A reply without a session id counts as a failure.
  cdp::TypedConnection(connection)
      .Send(cdp::target::AttachToTarget{target_id},
            [this, target_id, claimer](
                const cdp::Response<cdp::target::AttachToTargetResult>& r) {
              Attachment attachment;
              if (!r.ok || r.result.session_id.empty()) {
                attachment.error = r.ok ? "no session" : r.error_message;
              } else {
                attachment.session_id = r.result.session_id;
                std::lock_guard<std::mutex> lock(mutex_);
                claimed_[target_id] = attachment.session_id;
              }
              claimer(attachment);
            });
}

void PageAttachments::Let(const std::string& session_id) {
  devtools::DevToolsConnection* connection;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    connection = connection_;
  }
  if (!connection)
    return;
  cdp::TypedConnection typed(connection);
  // The run command goes through the session, so it is sent before the detach that ends the
  // session.
  typed.SendToSession(session_id, cdp::runtime::RunIfWaitingForDebugger{});
  typed.Send(cdp::target::DetachFromTarget{session_id});
}

void PageAttachments::RunAndClose(const std::string& session_id,
                                  const std::string& target_id) {
  devtools::DevToolsConnection* connection;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    connection = connection_;
  }
  if (!connection)
    return;
  cdp::TypedConnection typed(connection);
  typed.SendToSession(session_id, cdp::runtime::RunIfWaitingForDebugger{});
  typed.Send(cdp::target::CloseTarget{target_id});
}

}  // namespace engine
