#include "engine/browser/page_features.h"

#include "cdp/fetch.h"
#include "cdp/network.h"
#include "cdp/page.h"
#include "cdp/runtime.h"
#include "cdp/security.h"
#include "engine/browser/browser_impl.h"
#include "engine/network/certificate_errors.h"
#include "engine/network/request_interceptor.h"
#include "engine/page/page_hooks.h"
#include "engine/renderer_host/renderer_host.h"

namespace engine {

void ProtocolDomains::Enable(cdp::Session& session) {
  session.Send(cdp::page::Enable{});
  session.Send(cdp::page::SetLifecycleEventsEnabled{false});
  session.Send(cdp::runtime::Enable{});
  session.Send(cdp::network::Enable{});
}

void RequestInterception::Subscribe(cdp::Session& session) {
  BrowserImpl* browser = browser_;
  session.On<cdp::fetch::RequestPaused>(
      [browser](const cdp::fetch::RequestPaused& e) {
        RequestInterceptor::OnRequestPaused(browser, e.params);
      });
  // A frame with a new document, or a request the page cancelled, gives up
  // the handlers still at work for what the page no longer shows.
  session.On<cdp::page::FrameNavigated>(
      [browser](const cdp::page::FrameNavigated& e) {
        RequestInterceptor::OnFrameNavigated(browser, e.frame.id);
      });
  session.On<cdp::network::LoadingFailed>(
      [browser](const cdp::network::LoadingFailed& e) {
        RequestInterceptor::OnLoadingFailed(browser, e.request_id, e.canceled);
      });
  session.On<cdp::network::ResponseReceived>(
      [browser](const cdp::network::ResponseReceived& e) {
        RequestInterceptor::OnResponseReceived(browser, e);
      });
  session.On<cdp::network::LoadingFinished>(
      [browser](const cdp::network::LoadingFinished& e) {
        RequestInterceptor::OnLoadingFinished(browser, e.request_id,
                                              e.encoded_data_length);
      });
}

void RequestInterception::Enable(cdp::Session& session) {
  session.Send(RequestInterceptor::FetchPatterns());
}

void CertificateErrors::Subscribe(cdp::Session& session) {
  BrowserImpl* browser = browser_;
  session.On<cdp::security::CertificateError>(
      [browser](const cdp::security::CertificateError& e) {
        HandleCertificateError(browser, e.params);
      });
}

void CertificateErrors::Enable(cdp::Session& session) {
  EnableCertificateErrors(browser_);
}

void RendererScript::Enable(cdp::Session& session) {
  session.Send(
      cdp::page::AddScriptToEvaluateOnNewDocument{RendererHost::PageScript()});
  renderer_->Start();
}

void PageHooks::Subscribe(cdp::Session& session) {
  BrowserImpl* browser = browser_;
  session.On<cdp::runtime::BindingCalled>(
      [browser](const cdp::runtime::BindingCalled& e) {
        DispatchPageHook(browser, e.name, e.execution_context_id, e.payload);
      });
}

void PageHooks::Enable(cdp::Session& session) {
  InstallPageHooks(browser_);
}

}  // namespace engine
