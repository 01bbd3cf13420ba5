/*
 * Answers message-router queries from the media router test page, keeping at most one subscription
 * per browser. A persistent "subscribe" query creates a Subscription, which registers itself as an
 * observer on the browser's media router and sends every sink list, route list, route state change
 * and route message back as an event through that query's callback. The other commands look up the
 * browser's subscription and act only on the sinks and routes it last received. A sink list goes
 * out only after device info has arrived for each of its sinks; a shared PendingSinks batch counts
 * the answers still outstanding, and a newer list makes an older batch stale. A subscription ends
 * when its own query is cancelled or the handler is destroyed.
 */
#include "tests/kovrel/browser/media_router_query_handler.h"

#include <memory>
#include <string>
#include <vector>

#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_request_context.h"
#include "include/wrapper/cef_helpers.h"
#include "tests/kovrel/browser/query_request.h"
#include "tests/kovrel/browser/test_runner.h"

namespace client {

namespace {

// OnQuery declines (returns false) queries from frames whose URL is not a test URL with this path,
// so the message router can offer them to other handlers.
const char kTestPath[] = "/media_router";
const char kNameKey[] = "name";
const char kSourceKey[] = "source_urn";
const char kSinkKey[] = "sink_id";
const char kRouteKey[] = "route_id";
const char kMessageKey[] = "message";

// Checks cast before dial; a sink that is neither reports "unknown".
const char* SinkType(CefRefPtr<CefMediaSink> sink) {
  if (sink->IsCastSink())
    return "cast";
  if (sink->IsDialSink())
    return "dial";
  return "unknown";
}

// Wraps a payload as {"name": name, "payload": payload} in JSON, the shape of every event a
// subscription sends.
std::string Event(const std::string& name,
                  CefRefPtr<CefDictionaryValue> payload) {
  CefRefPtr<CefDictionaryValue> event = CefDictionaryValue::Create();
  event->SetString("name", name);
  event->SetDictionary("payload", payload);
  return query_request::WriteJson(event);
}

std::string SuccessAnswer() {
  CefRefPtr<CefDictionaryValue> answer = CefDictionaryValue::Create();
  answer->SetBool("success", true);
  return query_request::WriteJson(answer);
}

// Answers a createRoute once the router has an outcome.
class RouteAnswer : public CefMediaRouteCreateCallback {
 public:
  // Answers one createRoute query; answer_ is cleared after the first outcome, so any later call
  // does nothing.
  explicit RouteAnswer(CefRefPtr<CefMessageRouterBrowserSide::Callback> answer)
      : answer_(answer) {}

  void OnMediaRouteCreateFinished(RouteCreateResult result,
                                  const CefString& error,
                                  CefRefPtr<CefMediaRoute> route) override {
    if (!answer_)
      return;
    if (result == CEF_MRCR_OK && route) {
      CefRefPtr<CefDictionaryValue> answer = CefDictionaryValue::Create();
      answer->SetString(kRouteKey, route->GetId());
      answer_->Success(query_request::WriteJson(answer));
    } else if (result == CEF_MRCR_OK) {
      // Success without a route would leave the page a route it cannot
      // name; report it as the failure it is.
      answer_->Failure(CEF_MRCR_UNKNOWN_ERROR + 2,
                       "The route was reported created but is missing");
    } else {
      // Router failures are offset by two, the same offset used for the missing-route case above,
      // which keeps them apart from the request errors 1 and 2 sent elsewhere in this handler.
      answer_->Failure(result + 2, error);
    }
    answer_ = nullptr;
  }

 private:
  CefRefPtr<CefMessageRouterBrowserSide::Callback> answer_;
  IMPLEMENT_REFCOUNTING(RouteAnswer);
};

}  // namespace

// One browser's subscription: the observer registered with the router, the
// sinks and routes it last heard of, and the open query that carries them
// to the page.
class MediaRouterQueryHandler::Subscription : public CefMediaObserver {
 public:
  // |callback| belongs to the persistent subscribe query, and every event this subscription sends
  // goes through it; |query_id| is what OnQueryCanceled matches.
  Subscription(int64 query_id,
               CefRefPtr<Callback> callback,
               CefRefPtr<CefMediaRouter> router)
      : query_id_(query_id), callback_(callback), router_(router) {}

  int64 query_id() const { return query_id_; }
  CefRefPtr<CefMediaRouter> router() const { return router_; }

  // The registration is held in registration_, and End releases it.
  void Start() { registration_ = router_->AddObserver(this); }

  // Stops the events; the router lets go of this observer.
  void End() {
    // With callback_ cleared, Send drops any event that still arrives, so nothing reaches the page
    // after the subscription ends.
    callback_ = nullptr;
    registration_ = nullptr;
  }

  // Finds only sinks from the most recent OnSinks call; createRoute relies on this to reject
  // unknown sink ids.
  CefRefPtr<CefMediaSink> FindSink(const std::string& id) const {
    auto it = sinks_.find(id);
    return it == sinks_.end() ? nullptr : it->second;
  }
  CefRefPtr<CefMediaRoute> FindRoute(const std::string& id) const {
    auto it = routes_.find(id);
    return it == routes_.end() ? nullptr : it->second;
  }

  // CefMediaObserver:
  void OnSinks(const std::vector<CefRefPtr<CefMediaSink>>& sinks) override {
    CEF_REQUIRE_UI_THREAD();
    // The cache is replaced as a whole, so sinks missing from the new list can no longer be used
    // for routes.
    sinks_.clear();
    for (const auto& sink : sinks)
      sinks_[sink->GetId()] = sink;
    // The list goes out once every sink's network details are in; a newer
    // list makes an older one still waiting for them moot.
    pending_sinks_ = std::make_shared<PendingSinks>();
    // One slot per sink, filled by index, so the sent list keeps the router's order whatever order
    // the answers arrive in.
    pending_sinks_->entries.resize(sinks.size());
    pending_sinks_->waiting = sinks.size();
    // An empty list gets no device-info answers, so an empty sinks_list is sent right away;
    // otherwise it would never be sent.
    if (sinks.empty()) {
      SendSinks(pending_sinks_);
      return;
    }
    // Each answer holds a reference to this subscription and to this batch, so the subscription
    // outlives the handler's map entry until the answers come in.
    for (size_t i = 0; i < sinks.size(); ++i)
      sinks[i]->GetDeviceInfo(
          new DeviceInfoAnswer(this, pending_sinks_, i, sinks[i]));
  }

  void OnRoutes(const std::vector<CefRefPtr<CefMediaRoute>>& routes) override {
    CEF_REQUIRE_UI_THREAD();
    // Routes are cached by id for terminateRoute and sendMessage; a route without a source or sink
    // reports an empty string for it.
    routes_.clear();
    CefRefPtr<CefListValue> list = CefListValue::Create();
    for (const auto& route : routes) {
      routes_[route->GetId()] = route;
      CefRefPtr<CefDictionaryValue> entry = CefDictionaryValue::Create();
      entry->SetString("id", route->GetId());
      CefRefPtr<CefMediaSource> source = route->GetSource();
      CefRefPtr<CefMediaSink> sink = route->GetSink();
      entry->SetString("source_urn", source ? source->GetId() : CefString());
      entry->SetString("sink_id", sink ? sink->GetId() : CefString());
      // Setting at the current size appends to the list.
      list->SetDictionary(list->GetSize(), entry);
    }
    CefRefPtr<CefDictionaryValue> payload = CefDictionaryValue::Create();
    payload->SetList("routes_list", list);
    Send("onRoutes", payload);
  }

  void OnRouteStateChanged(CefRefPtr<CefMediaRoute> route,
                           ConnectionState state) override {
    CefRefPtr<CefDictionaryValue> payload = CefDictionaryValue::Create();
    payload->SetString(kRouteKey, route->GetId());
    // The connection state is sent as its integer value.
    payload->SetInt("connection_state", state);
    Send("onRouteStateChanged", payload);
  }

  void OnRouteMessageReceived(CefRefPtr<CefMediaRoute> route,
                              const void* message,
                              size_t message_size) override {
    CefRefPtr<CefDictionaryValue> payload = CefDictionaryValue::Create();
    payload->SetString(kRouteKey, route->GetId());
    // Copies exactly |message_size| bytes; the message is not read up to a terminating nul.
    payload->SetString(
        kMessageKey,
        std::string(static_cast<const char*>(message), message_size));
    Send("onRouteMessageReceived", payload);
  }

 private:
  // One generation of a sink list: entries in router order, and how many device-info answers are
  // still outstanding.
  struct PendingSinks {
    std::vector<CefRefPtr<CefDictionaryValue>> entries;
    size_t waiting = 0;
  };

  // Fills one slot of a PendingSinks batch with a sink's details and network info, and sends the
  // batch when it is the last answer.
  class DeviceInfoAnswer : public CefMediaSinkDeviceInfoCallback {
   public:
    DeviceInfoAnswer(CefRefPtr<Subscription> owner,
                     std::shared_ptr<PendingSinks> pending,
                     size_t index,
                     CefRefPtr<CefMediaSink> sink)
        : owner_(owner), pending_(pending), index_(index), sink_(sink) {}

    void OnMediaSinkDeviceInfo(const CefMediaSinkDeviceInfo& info) override {
      CEF_REQUIRE_UI_THREAD();
      // owner_ is cleared after the first answer, so a repeated call is ignored.
      if (!owner_)
        return;
      CefRefPtr<CefDictionaryValue> entry = CefDictionaryValue::Create();
      entry->SetString("id", sink_->GetId());
      entry->SetString("name", sink_->GetName());
      entry->SetString("desc", sink_->GetDescription());
      entry->SetInt("icon", sink_->GetIconType());
      entry->SetString("ip_address", info.ip_address);
      entry->SetInt("port", info.port);
      entry->SetString("model_name", info.model_name);
      entry->SetString("type", SinkType(sink_));
      // With three sinks, waiting starts at 3; answers for slots 2, 0 and 1 fill their slots, and
      // only the third decrement reaches 0 and sends the list.
      pending_->entries[index_] = entry;
      if (--pending_->waiting == 0)
        owner_->SendSinks(pending_);
      // Also drops this answer's reference to the subscription.
      owner_ = nullptr;
    }

   private:
    CefRefPtr<Subscription> owner_;
    std::shared_ptr<PendingSinks> pending_;
    const size_t index_;
    CefRefPtr<CefMediaSink> sink_;
    IMPLEMENT_REFCOUNTING(DeviceInfoAnswer);
  };

  void SendSinks(const std::shared_ptr<PendingSinks>& pending) {
    // Drops stale batches: if OnSinks ran again while the first batch was still waiting, the first
    // batch's last answer sends nothing.
    if (pending != pending_sinks_)
      return;
    CefRefPtr<CefListValue> list = CefListValue::Create();
    for (const auto& entry : pending->entries)
      list->SetDictionary(list->GetSize(), entry);
    CefRefPtr<CefDictionaryValue> payload = CefDictionaryValue::Create();
    payload->SetList("sinks_list", list);
    Send("onSinks", payload);
  }

  // Once End has cleared the callback, events are dropped.
  void Send(const std::string& name, CefRefPtr<CefDictionaryValue> payload) {
    if (callback_)
      callback_->Success(Event(name, payload));
  }

  const int64 query_id_;
  CefRefPtr<Callback> callback_;
  const CefRefPtr<CefMediaRouter> router_;
  CefRefPtr<CefRegistration> registration_;
  std::map<std::string, CefRefPtr<CefMediaSink>> sinks_;
  std::map<std::string, CefRefPtr<CefMediaRoute>> routes_;
  std::shared_ptr<PendingSinks> pending_sinks_;
  IMPLEMENT_REFCOUNTING(Subscription);
};

// Uses the router of the browser's request context; a browser without a context gets a null
// router, which Subscribe rejects.
MediaRouterQueryHandler::MediaRouterQueryHandler()
    : MediaRouterQueryHandler([](CefRefPtr<CefBrowser> browser) {
        CefRefPtr<CefRequestContext> context =
            browser->GetHost()->GetRequestContext();
        return context ? context->GetMediaRouter() : nullptr;
      }) {}

MediaRouterQueryHandler::MediaRouterQueryHandler(RouterFor router_for)
    : router_for_(std::move(router_for)) {}

// Ends every subscription so none keeps calling back or stays registered after the handler is
// gone.
MediaRouterQueryHandler::~MediaRouterQueryHandler() {
  for (auto& entry : subscriptions_)
    entry.second->End();
}

bool MediaRouterQueryHandler::OnQuery(CefRefPtr<CefBrowser> browser,
                                      CefRefPtr<CefFrame> frame,
                                      int64 query_id,
                                      const CefString& request,
                                      bool persistent,
                                      CefRefPtr<Callback> callback) {
  CEF_REQUIRE_UI_THREAD();
  // Returning false leaves the query unhandled by this handler.
  if (!test_runner::IsTestUrl(frame->GetURL(), kTestPath))
    return false;
  CefRefPtr<CefDictionaryValue> message =
      query_request::ParseJsonObject(request, callback);
  // Returning true keeps the query with this handler even though the request was not a usable JSON
  // object.
  if (!message)
    return true;
  if (!query_request::RequireKey(message, kNameKey, VTYPE_STRING, callback))
    return true;
  const std::string name = message->GetString(kNameKey);
  if (name == "subscribe") {
    Subscribe(browser, query_id, persistent, callback);
    return true;
  }
  // Unknown names are declined rather than failed.
  if (name != "createRoute" && name != "terminateRoute" &&
      name != "sendMessage") {
    return false;
  }

  // Every command needs a subscription for the browser, because sinks and routes come only from
  // its cache.
  auto it = subscriptions_.find(browser->GetIdentifier());
  if (it == subscriptions_.end()) {
    callback->Failure(2, "Browser is not currently subscribed");
    return true;
  }
  CefRefPtr<Subscription> subscription = it->second;
  if (name == "createRoute") {
    CreateRoute(subscription, message, callback);
    return true;
  }

  // terminateRoute and sendMessage need a route_id; sendMessage also needs a message.
  if (!query_request::RequireKey(message, kRouteKey, VTYPE_STRING, callback))
    return true;
  if (name == "sendMessage" &&
      !query_request::RequireKey(message, kMessageKey, VTYPE_STRING,
                                 callback)) {
    return true;
  }
  const std::string route_id = message->GetString(kRouteKey);
  // Only routes from the latest OnRoutes are found.
  CefRefPtr<CefMediaRoute> route = subscription->FindRoute(route_id);
  if (!route) {
    callback->Failure(2, "Invalid route: " + route_id);
    return true;
  }
  if (name == "terminateRoute") {
    // Success is answered as soon as the call is made, not when the router has acted on it.
    route->Terminate();
  } else {
    const std::string text = message->GetString(kMessageKey);
    route->SendRouteMessage(text.data(), text.size());
  }
  callback->Success(SuccessAnswer());
  return true;
}

// Ends a subscription only when the cancelled query is the subscribe query itself; a cancelled
// command query with another id leaves the subscription alone.
void MediaRouterQueryHandler::OnQueryCanceled(CefRefPtr<CefBrowser> browser,
                                              CefRefPtr<CefFrame> frame,
                                              int64 query_id) {
  CEF_REQUIRE_UI_THREAD();
  auto it = subscriptions_.find(browser->GetIdentifier());
  if (it == subscriptions_.end() || it->second->query_id() != query_id)
    return;
  CefRefPtr<Subscription> subscription = it->second;
  // The entry is erased before End, so the browser can subscribe again straight away.
  subscriptions_.erase(it);
  subscription->End();
}

void MediaRouterQueryHandler::Subscribe(CefRefPtr<CefBrowser> browser,
                                        int64 query_id,
                                        bool persistent,
                                        CefRefPtr<Callback> callback) {
  // A non-persistent query can be answered only once, but a subscription sends many events.
  if (!persistent) {
    callback->Failure(1, "Subscriptions must be persistent");
    return;
  }
  const int browser_id = browser->GetIdentifier();
  // A second subscribe from the same browser fails and leaves the first one running.
  if (subscriptions_.count(browser_id)) {
    callback->Failure(2, "Browser is already subscribed");
    return;
  }
  CefRefPtr<CefMediaRouter> router = router_for_(browser);
  if (!router) {
    callback->Failure(2, "This browser has no media router");
    return;
  }
  // The subscription is stored in the map before Start registers it with the router.
  CefRefPtr<Subscription> subscription =
      new Subscription(query_id, callback, router);
  subscriptions_[browser_id] = subscription;
  subscription->Start();
}

// Needs source_urn and sink_id. The source comes from the router by URN; the sink must be one the
// subscription has cached. The outcome is answered later through RouteAnswer.
void MediaRouterQueryHandler::CreateRoute(CefRefPtr<Subscription> subscription,
                                          CefRefPtr<CefDictionaryValue> message,
                                          CefRefPtr<Callback> callback) {
  if (!query_request::RequireKey(message, kSourceKey, VTYPE_STRING, callback) ||
      !query_request::RequireKey(message, kSinkKey, VTYPE_STRING, callback)) {
    return;
  }
  const std::string urn = message->GetString(kSourceKey);
  const std::string sink_id = message->GetString(kSinkKey);
  // A null source means the router did not accept the URN.
  CefRefPtr<CefMediaSource> source = subscription->router()->GetSource(urn);
  if (!source) {
    callback->Failure(2, "Invalid source: " + urn);
    return;
  }
  CefRefPtr<CefMediaSink> sink = subscription->FindSink(sink_id);
  if (!sink) {
    callback->Failure(2, "Invalid sink: " + sink_id);
    return;
  }
  subscription->router()->CreateRoute(source, sink, new RouteAnswer(callback));
}

}  // namespace client
