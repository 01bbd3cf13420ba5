/*
 * Implements Widevine CDM registration and plugin enumeration as unsupported operations.
 * Registration logs a warning and reports CEF_CDM_REGISTRATION_ERROR_NOT_SUPPORTED to its
 * callback. Visiting posts a task that only holds the visitor until it has run. Both go through
 * PostUiTaskWhenReady, so the callback side is reached on the UI thread even when called before
 * initialisation.
 */
#include "core/pending_ui_tasks.h"
#include "include/base/cef_bind.h"
#include "include/base/cef_logging.h"
#include "include/cef_web_plugin.h"
#include "include/wrapper/cef_closure_task.h"

namespace {

const char kNotSupported[] =
    "Widevine content decryption is not available in this browser engine";

// The empty body is enough: the bound reference is dropped when the closure task releases it after
// its single run.
void ReleaseVisitor(CefRefPtr<CefWebPluginInfoVisitor> visitor) {}

void NotifyCdmResult(CefRefPtr<CefRegisterCdmCallback> callback,
                     const std::string& message) {
  callback->OnCdmRegistrationComplete(CEF_CDM_REGISTRATION_ERROR_NOT_SUPPORTED,
                                      message);
}

}  // namespace

void CefRegisterWidevineCdm(const CefString& path,
                            CefRefPtr<CefRegisterCdmCallback> callback) {
  LOG(WARNING) << "Cannot register the Widevine CDM in \"" << path
               << "\": " << kNotSupported;
  // The warning is logged even when no callback was given; only the notification is skipped.
  if (!callback)
    return;
  // Copying the message into a std::string gives the bound closure its own text for the deferred
  // call.
  cef_core::PostUiTaskWhenReady(CefCreateClosureTask(
      base::Bind(&NotifyCdmResult, callback, std::string(kNotSupported))));
}

void CefVisitWebPluginInfo(CefRefPtr<CefWebPluginInfoVisitor> visitor) {
  if (!visitor)
    return;
  // Nothing to visit; the visitor still ends its life where it would have
  // been called.
  cef_core::PostUiTaskWhenReady(
      CefCreateClosureTask(base::Bind(&ReleaseVisitor, visitor)));
}
