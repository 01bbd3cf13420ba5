/*
 * Handles the DRM page's query that registers a Widevine content decryption module. OnQuery parses
 * the request as a JSON object, requires a non-empty string under "widevine_cdm_path", and passes
 * it with a CdmAnswer to the registrar. The CdmAnswer answers the pending query once registration
 * reports its outcome. The registrar is CefRegisterWidevineCdm by default, or the function given
 * to the second constructor.
 */
#include "tests/kovrel/browser/drm_query_handler.h"

#include "include/cef_frame.h"
#include "tests/kovrel/browser/query_request.h"
#include "tests/kovrel/browser/test_runner.h"

namespace client {

namespace {

const char kTestPath[] = "/drm";
const char kPathKey[] = "widevine_cdm_path";

// Answers the page's query once registration has an outcome.
class CdmAnswer : public CefRegisterCdmCallback {
 public:
  explicit CdmAnswer(CefRefPtr<CefMessageRouterBrowserSide::Callback> callback)
      : callback_(callback) {}

  void OnCdmRegistrationComplete(cef_cdm_registration_error_t result,
                                 const CefString& error_message) override {
    if (!callback_)
      return;
    // Success carries an empty string; code 2 separates a registration failure from the request
    // errors answered with code 1.
    if (result == CEF_CDM_REGISTRATION_ERROR_NONE)
      callback_->Success(CefString());
    else
      callback_->Failure(2, error_message);
    // Dropped after the first outcome so the query is answered at most once.
    callback_ = nullptr;
  }

 private:
  CefRefPtr<CefMessageRouterBrowserSide::Callback> callback_;
  IMPLEMENT_REFCOUNTING(CdmAnswer);
};

}  // namespace

DrmQueryHandler::DrmQueryHandler()
    : DrmQueryHandler([](const CefString& path,
                         CefRefPtr<CefRegisterCdmCallback> callback) {
        CefRegisterWidevineCdm(path, callback);
      }) {}

DrmQueryHandler::DrmQueryHandler(Registrar registrar)
    : registrar_(std::move(registrar)) {}

bool DrmQueryHandler::OnQuery(CefRefPtr<CefBrowser> browser,
                              CefRefPtr<CefFrame> frame,
                              int64 query_id,
                              const CefString& request,
                              bool persistent,
                              CefRefPtr<Callback> callback) {
  if (!test_runner::IsTestUrl(frame->GetURL(), kTestPath))
    return false;
  CefRefPtr<CefDictionaryValue> message =
      query_request::ParseJsonObject(request, callback);
  // Returning true claims the query even when the message is unusable, so no other handler
  // receives it.
  if (!message)
    return true;
  if (!query_request::RequireKey(message, kPathKey, VTYPE_STRING, callback))
    return true;
  const CefString path = message->GetString(kPathKey);
  if (path.empty()) {
    callback->Failure(1, "Empty widevine CDM path");
    return true;
  }
  // The registrar only starts registration; the query is answered later through CdmAnswer.
  registrar_(path, new CdmAnswer(callback));
  return true;
}

}  // namespace client
