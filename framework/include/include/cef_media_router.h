// Casting a page or a presentation to a media device (a "sink") found on the
// local network, and talking to it over a "route".
//
// What this framework offers: the whole interface without any discovery of
// its own. Observers are always told of empty sink and route lists, every
// route request to a sink fails with CEF_MRCR_SINK_NOT_FOUND, and no route
// ever exists; on our build machines, which have no Cast or DIAL devices and
// no network beyond loopback, that is also what real discovery would find.
// Chromium's debugging protocol does report Cast sinks (Cast.enable on a
// page, then Cast.sinksUpdated; it answers here with an empty list), but it
// cannot create a presentation route to a cast: or dial: source nor send
// route messages: it only mirrors a tab. A real deployment therefore needs
// the browser's own media router service: Cast channel and DIAL discovery
// (mDNS and SSDP on the local network, so multicast allowed through the
// firewall), the Cast receiver application named by the source, and route
// state and messages from that service into this interface's routes.
//
// All observer and callback methods are called on the UI thread.

#ifndef CEF_INCLUDE_CEF_MEDIA_ROUTER_H_
#define CEF_INCLUDE_CEF_MEDIA_ROUTER_H_

#include <vector>

#include "include/cef_base.h"
#include "include/cef_registration.h"

// Outcome of CreateRoute.
typedef enum {
  CEF_MRCR_UNKNOWN_ERROR = 0,
  CEF_MRCR_OK = 1,
  CEF_MRCR_TIMED_OUT,
  CEF_MRCR_ROUTE_NOT_FOUND,
  CEF_MRCR_SINK_NOT_FOUND,
  CEF_MRCR_INVALID_ORIGIN,
  CEF_MRCR_NO_SUPPORTED_PROVIDER,
  CEF_MRCR_CANCELLED,
  CEF_MRCR_ROUTE_ALREADY_EXISTS,
  CEF_MRCR_ROUTE_ALREADY_TERMINATED,
  CEF_MRCR_TOTAL_COUNT,
} cef_media_route_create_result_t;

// Where a route's connection stands.
typedef enum {
  CEF_MRCS_UNKNOWN = 0,
  CEF_MRCS_CONNECTING,
  CEF_MRCS_CONNECTED,
  CEF_MRCS_CLOSED,
  CEF_MRCS_TERMINATED,
} cef_media_route_connection_state_t;

// What kind of device a sink is, for choosing its icon.
typedef enum {
  CEF_MSIT_CAST = 0,
  CEF_MSIT_CAST_AUDIO_GROUP,
  CEF_MSIT_CAST_AUDIO,
  CEF_MSIT_MEETING,
  CEF_MSIT_HANGOUT,
  CEF_MSIT_EDUCATION,
  CEF_MSIT_WIRED_DISPLAY,
  CEF_MSIT_GENERIC,
  CEF_MSIT_TOTAL_COUNT,
} cef_media_sink_icon_type_t;

// Network details of a sink; empty and 0 when unknown.
struct CefMediaSinkDeviceInfo {
  CefString ip_address;
  int port = 0;
  CefString model_name;
};

class CefMediaObserver;
class CefMediaRoute;
class CefMediaRouteCreateCallback;
class CefMediaSink;
class CefMediaSource;

// The media router of a request context's storage. Any thread.
class CefMediaRouter : public virtual CefBaseRefCounted {
 public:
  // The router of the global request context; null before the framework is
  // initialised.
  static CefRefPtr<CefMediaRouter> GetGlobalMediaRouter();

  // |observer| hears of sinks and routes until the returned registration is
  // released. Null for a null observer.
  virtual CefRefPtr<CefRegistration> AddObserver(
      CefRefPtr<CefMediaObserver> observer) = 0;

  // A source for |urn|: "cast:<app id>..." or "dial:<app name>..." (the
  // scheme in any case, something after it); null for any other text.
  virtual CefRefPtr<CefMediaSource> GetSource(const CefString& urn) = 0;

  // Tells every observer the current sinks (OnSinks).
  virtual void NotifyCurrentSinks() = 0;

  // Starts a route from |source| to |sink|. |callback| (optional) hears the
  // outcome: CEF_MRCR_OK with the route, or another result with the error
  // text and no route: CEF_MRCR_UNKNOWN_ERROR for a null source or sink
  // ("Invalid source" / "Invalid sink"), CEF_MRCR_SINK_NOT_FOUND for a sink
  // discovery does not currently report ("Sink not found: <id>"),
  // CEF_MRCR_NO_SUPPORTED_PROVIDER for a sink that cannot show the source.
  virtual void CreateRoute(CefRefPtr<CefMediaSource> source,
                           CefRefPtr<CefMediaSink> sink,
                           CefRefPtr<CefMediaRouteCreateCallback> callback) = 0;

  // Tells every observer the current routes (OnRoutes).
  virtual void NotifyCurrentRoutes() = 0;
};

// Hears of a router's sinks and routes; UI thread.
class CefMediaObserver : public virtual CefBaseRefCounted {
 public:
  typedef cef_media_route_connection_state_t ConnectionState;

  // The sinks found, the whole list each time.
  virtual void OnSinks(const std::vector<CefRefPtr<CefMediaSink>>& sinks) = 0;
  // The routes that exist, the whole list each time.
  virtual void OnRoutes(
      const std::vector<CefRefPtr<CefMediaRoute>>& routes) = 0;
  virtual void OnRouteStateChanged(CefRefPtr<CefMediaRoute> route,
                                   ConnectionState state) = 0;
  // A message the device sent on |route|.
  virtual void OnRouteMessageReceived(CefRefPtr<CefMediaRoute> route,
                                      const void* message,
                                      size_t message_size) = 0;
};

// A connection between a source and a sink. Any thread.
class CefMediaRoute : public virtual CefBaseRefCounted {
 public:
  virtual CefString GetId() = 0;
  virtual CefRefPtr<CefMediaSource> GetSource() = 0;
  virtual CefRefPtr<CefMediaSink> GetSink() = 0;
  // Sends |message| to the device; dropped once the route has ended.
  virtual void SendRouteMessage(const void* message, size_t message_size) = 0;
  // Ends the route; observers hear CEF_MRCS_TERMINATED and the new route list.
  virtual void Terminate() = 0;
};

// Hears the outcome of CreateRoute; UI thread.
class CefMediaRouteCreateCallback : public virtual CefBaseRefCounted {
 public:
  typedef cef_media_route_create_result_t RouteCreateResult;

  virtual void OnMediaRouteCreateFinished(RouteCreateResult result,
                                          const CefString& error,
                                          CefRefPtr<CefMediaRoute> route) = 0;
};

// Hears a sink's network details; UI thread.
class CefMediaSinkDeviceInfoCallback : public virtual CefBaseRefCounted {
 public:
  virtual void OnMediaSinkDeviceInfo(
      const CefMediaSinkDeviceInfo& device_info) = 0;
};

// A device that can show a source. Any thread.
class CefMediaSink : public virtual CefBaseRefCounted {
 public:
  typedef cef_media_sink_icon_type_t IconType;

  virtual CefString GetId() = 0;
  virtual CefString GetName() = 0;
  virtual CefString GetDescription() = 0;
  virtual IconType GetIconType() = 0;
  // |callback| hears the device's details (on the UI thread).
  virtual void GetDeviceInfo(
      CefRefPtr<CefMediaSinkDeviceInfoCallback> callback) = 0;
  virtual bool IsCastSink() = 0;
  virtual bool IsDialSink() = 0;
  // Whether the sink can show |source|: a Cast sink a cast: source, a DIAL
  // sink a dial: source.
  virtual bool IsCompatibleWith(CefRefPtr<CefMediaSource> source) = 0;
};

// What a route shows, named by a URN. Any thread.
class CefMediaSource : public virtual CefBaseRefCounted {
 public:
  // The URN it was made from.
  virtual CefString GetId() = 0;
  virtual bool IsCastSource() = 0;
  virtual bool IsDialSource() = 0;
};

#endif  // CEF_INCLUDE_CEF_MEDIA_ROUTER_H_
