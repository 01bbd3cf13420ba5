/*
 * Interface through which an application takes over a browser's audio: GetAudioParameters decides
 * whether the stream is handed over, then the stream callbacks report its start, packets, stop or
 * error.
 */
#ifndef CEF_INCLUDE_CEF_AUDIO_HANDLER_H_
#define CEF_INCLUDE_CEF_AUDIO_HANDLER_H_

#include "include/cef_base.h"

class CefBrowser;

// Zero-filled by default; GetAudioParameters may fill it in before returning true.
struct CefAudioParameters {
  int channel_layout = 0;
  int sample_rate = 0;
  int frames_per_buffer = 0;
};

// Audio of a browser's page, for applications that play it themselves.
class CefAudioHandler : public virtual CefBaseRefCounted {
 public:
  // Return false to leave audio to the framework.
  virtual bool GetAudioParameters(CefRefPtr<CefBrowser> browser,
                                  CefAudioParameters& params) {
    // The default answer leaves the audio with the framework, which plays it itself.
    return false;
  }
  virtual void OnAudioStreamStarted(CefRefPtr<CefBrowser> browser,
                                    const CefAudioParameters& params,
                                    int channels) {}
  virtual void OnAudioStreamPacket(CefRefPtr<CefBrowser> browser,
                                   const float** data,
                                   int frames,
                                   int64 pts) {}
  virtual void OnAudioStreamStopped(CefRefPtr<CefBrowser> browser) {}
  virtual void OnAudioStreamError(CefRefPtr<CefBrowser> browser,
                                  const CefString& message) {}
};

#endif  // CEF_INCLUDE_CEF_AUDIO_HANDLER_H_
