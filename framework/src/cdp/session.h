// One page's protocol session: typed commands and typed events over a raw
// channel.
//
// Commands sent before the page exists wait and go out in order once it is
// attached; commands sent after the session closed (or with no channel) are
// answered at once as failed, so every callback runs exactly once. Event
// handlers may be registered before the page exists; they hear the page's
// events from Attach() until Close(). Callbacks and handlers run on the
// channel's thread.

#ifndef KOVREL_FRAMEWORK_CDP_SESSION_H_
#define KOVREL_FRAMEWORK_CDP_SESSION_H_

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cdp/raw_channel.h"
#include "cdp/response.h"
#include "include/cef_values.h"

namespace cdp {

class Session {
 public:
  // The channel to use now; null once the engine is gone.
  using ChannelSource = std::function<RawChannel*()>;
  using RawCallback = RawChannel::ResultCallback;
  using RawEventHandler = std::function<void(const Json& params)>;
  template <class C>
  using Callback = std::function<void(const Response<typename C::Result>&)>;

  explicit Session(ChannelSource channel);
  ~Session();

  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Sends |command| to the page; |callback| may be empty.
  template <class C>
  void Send(const C& command, Callback<C> callback = nullptr) {
    SendRaw(C::kMethod, ToJson(command), Wrap<C>(std::move(callback)));
  }
  // Sends |command| to the browser target itself; never queued.
  template <class C>
  void SendToBrowser(const C& command, Callback<C> callback = nullptr) {
    SendRawToBrowser(C::kMethod, ToJson(command), Wrap<C>(std::move(callback)));
  }
  // A command named at run time (passed through for the application).
  void SendRaw(const std::string& method,
               const Json& params,
               RawCallback callback = nullptr);
  void SendRawToBrowser(const std::string& method,
                        const Json& params,
                        RawCallback callback = nullptr);
  // A command the application names, with its own parameters (null: none),
  // passed to the page as it stands; nobody waits for its answer.
  void SendApplicationCommand(const std::string& method,
                              CefRefPtr<CefDictionaryValue> params);

  // Events of this page.
  template <class E>
  void On(std::function<void(const E&)> handler) {
    AddHandler(E::kMethod, /*browser=*/false, Decoding<E>(std::move(handler)));
  }
  // Events of the browser target (target lifetime), whatever page they
  // name: the handler tells whether it is about this one.
  template <class E>
  void OnBrowser(std::function<void(const E&)> handler) {
    AddHandler(E::kMethod, /*browser=*/true, Decoding<E>(std::move(handler)));
  }

  // The page exists as |session_id|: handlers start to hear it, then
  // |before_queued| runs (the page's set-up commands), then the waiting
  // commands go out in the order they were sent. |owner| is kept alive
  // while a handler runs, until Close() or Abandon().
  void Attach(const std::string& session_id,
              std::shared_ptr<void> owner,
              const std::function<void()>& before_queued);
  // The page is gone with the browser process that held it, but the page's
  // owner lives on: its subscriptions end and commands wait again, as before
  // the first Attach(), for the page that replaces it. Handlers stay.
  void Detach();
  // The page is gone: handlers stop, waiting commands fail, later ones too.
  void Close();
  // The channel itself is going away: as Close(), without unsubscribing.
  void Abandon();

  bool closed() const;
  std::string id() const;

 private:
  struct State;

  template <class C>
  static RawCallback Wrap(Callback<C> callback) {
    if (!callback)
      return nullptr;
    return [callback](const devtools::CommandResult& raw) {
      callback(DecodeResponse<typename C::Result>(raw));
    };
  }
  template <class E>
  static RawEventHandler Decoding(std::function<void(const E&)> handler) {
    return [handler](const Json& params) {
      E event;
      if (params.is_object() && FromJson(params, &event))
        handler(event);
    };
  }
  void AddHandler(const std::string& method,
                  bool browser,
                  RawEventHandler handler);
  void Finish(bool unsubscribe);

  const ChannelSource channel_;
  const std::shared_ptr<State> state_;
};

}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_SESSION_H_
