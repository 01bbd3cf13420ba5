// Saving a browser's page as a PDF file through the page's own print path.

#ifndef KOVREL_FRAMEWORK_ENGINE_PDF_PRINTER_H_
#define KOVREL_FRAMEWORK_ENGINE_PDF_PRINTER_H_

#include <string>

#include "cdp/page.h"
#include "engine/browser/page_host.h"
#include "include/cef_pdf_print_callback.h"
#include "include/internal/cef_types_browser.h"

namespace engine {

// The print command for |settings|. |page_url| (the URL the application
// knows) fills the header and footer when the settings name none.
cdp::page::PrintToPdf PdfPrintCommand(const CefPdfPrintSettings& settings,
                                      const std::string& page_url);

// Prints |page| to |path| and tells |callback| on the UI thread whether the
// file was written.
void PrintBrowserToPdf(PageHost* page,
                       const std::wstring& path,
                       const CefPdfPrintSettings& settings,
                       CefRefPtr<CefPdfPrintCallback> callback);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_PDF_PRINTER_H_
