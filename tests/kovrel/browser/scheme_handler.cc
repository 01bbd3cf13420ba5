#include "tests/kovrel/browser/scheme_handler.h"

#include <algorithm>
#include <cstring>

#include "include/base/cef_logging.h"
#include "stored_content.h"
#include "tests/kovrel/browser/data_scripts.h"
#include "tests/kovrel/browser/early_script_win.h"
#include "tests/kovrel/browser/folder_analysis_state.h"
#include "tests/kovrel/browser/folder_scanner_win.h"
#include "tests/kovrel/browser/progress_title_relay_win.h"
#include "tests/kovrel/common/scheme_registration.h"

namespace client {
namespace scheme_handler {

namespace {

const char kHtml[] = "text/html";
const char kPng[] = "image/png";

struct CatalogEntry {
  const char* needle;
  // Exactly one of |generate| and |bytes| is set.
  void (*generate)(std::string& target, const ScanEnvironment& environment);
  const unsigned char* bytes;
  const std::size_t* size;
  const char* mime_type;
  DataScript script;  // with |generate|
};

// Tested in this order, first hit wins: the data scripts come first so that
// a page URL carrying a script name (kovrel://treesize.html/?x=data18.js)
// still gets the script, and the pictures keep their leading slash so that
// "/logo.png" does not match kovrel://mainlogo.png/.
const CatalogEntry kCatalog[] = {
    {"data18.js", &BuildTreeScript, nullptr, nullptr, kHtml, DataScript::kTree},
    {"data0.js", &BuildExtensionScript, nullptr, nullptr, kHtml,
     DataScript::kExtensions},
    {"jquery.3.4.1.min.js", nullptr, stored_content::kJQueryMinJs,
     &stored_content::kJQueryMinJsSize, kHtml},
    {"index.html", nullptr, stored_content::kIndexHtml,
     &stored_content::kIndexHtmlSize, kHtml},
    {"treesize.html", nullptr, stored_content::kTreeSizeHtml,
     &stored_content::kTreeSizeHtmlSize, kHtml},
    {"fileextension.html", nullptr, stored_content::kFileExtensionHtml,
     &stored_content::kFileExtensionHtmlSize, kHtml},
    {"fileexplorer.html", nullptr, stored_content::kFileExplorerHtml,
     &stored_content::kFileExplorerHtmlSize, kHtml},
    {"d3.v3.min.js", nullptr, stored_content::kD3MinJs,
     &stored_content::kD3MinJsSize, kHtml},
    {"/logo.png", nullptr, stored_content::kLogoPng,
     &stored_content::kLogoPngSize, kPng},
    {"/logo2x.png", nullptr, stored_content::kLogo2xPng,
     &stored_content::kLogo2xPngSize, kPng},
    {"/mainlogo.png", nullptr, stored_content::kMainLogoPng,
     &stored_content::kMainLogoPngSize, kPng},
};

// The data scripts list the names of the user's files. Only our own pages, or
// the browser itself, may have them; a page from anywhere else that names
// kovrel://data18.js in a script tag must not learn what is on the disk.
bool MayReadDataScripts(const std::string& initiator) {
  if (initiator.empty())
    return true;
  const std::string prefix = std::string(kContentScheme) + "://";
  if (initiator.size() < prefix.size())
    return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = initiator[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i])
      return false;
  }
  return true;
}

}  // namespace

void RegisterSchemeHandlerFactory() {
  CefRegisterSchemeHandlerFactory(kContentScheme, "",
                                  new ContentSchemeHandlerFactory());
}

CefRefPtr<CefResourceHandler> ContentSchemeHandlerFactory::Create(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    const CefString& scheme_name,
    CefRefPtr<CefRequest> request) {
  return new ContentSchemeHandler();
}

ContentSchemeHandler::ContentSchemeHandler()
    : walk_(ProgressTitleRelay::Process()) {}

void ContentSchemeHandler::Cancel() {
  walk_.Cancel();
}

bool ContentSchemeHandler::Open(CefRefPtr<CefRequest> request,
                                bool& handle_request,
                                CefRefPtr<CefCallback> callback) {
  // Answered at once; returning false with this set cancels the request.
  handle_request = true;
  const std::string url = request->GetURL().ToString();

  for (const CatalogEntry& entry : kCatalog) {
    if (url.find(entry.needle) == std::string::npos)
      continue;
    if (entry.generate) {
      const std::string initiator = request->GetInitiator().ToString();
      if (!MayReadDataScripts(initiator)) {
        LOG(WARNING) << "Refused " << url << " requested by \"" << initiator
                     << "\": folder data is only served to Kovrel's own pages.";
        return false;
      }
      // The first page may find its script already being written.
      if (!EarlyScriptSlot::Process()->Take(entry.script, selected_folder,
                                            walk_, data_)) {
        entry.generate(data_, walk_.Environment(ScanEnvironment::Process()));
      }
    } else {
      data_.assign(reinterpret_cast<const char*>(entry.bytes), *entry.size);
    }
    mime_type_ = entry.mime_type;
    offset_ = 0;
    return true;
  }
  return false;
}

void ContentSchemeHandler::GetResponseHeaders(CefRefPtr<CefResponse> response,
                                              int64& response_length,
                                              CefString& redirectUrl) {
  response->SetMimeType(mime_type_);
  response->SetStatus(200);
  response_length = static_cast<int64>(data_.size());
}

bool ContentSchemeHandler::Read(void* data_out,
                                int bytes_to_read,
                                int& bytes_read,
                                CefRefPtr<CefResourceReadCallback> callback) {
  bytes_read = 0;
  if (offset_ >= data_.size() || bytes_to_read <= 0)
    return false;
  const std::size_t n =
      std::min(static_cast<std::size_t>(bytes_to_read), data_.size() - offset_);
  std::memcpy(data_out, data_.data() + offset_, n);
  offset_ += n;
  bytes_read = static_cast<int>(n);
  return true;
}

}  // namespace scheme_handler
}  // namespace client
