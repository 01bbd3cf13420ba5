/*
 * Turns the framework's PDF print settings into a protocol PrintToPdf command and prints the
 * browser's page to a file. PrintBrowserToPdf sends the command, decodes the base64 data of the
 * answer and writes it to |path|. Every outcome, failures included, reaches the callback on the UI
 * thread through one finish lambda. Settings give paper in microns and custom margins in points,
 * while the command takes inches.
 */
#include "engine/page/pdf_printer.h"

#include <cstdio>

#include "devtools/base64.h"
#include "engine/ui_task.h"
#include "include/base/cef_logging.h"

namespace engine {

namespace {

// Paper sizes in settings are microns: 210000 / 25400 gives about 8.27 inches for the A4 width.
constexpr double kMicronsPerInch = 25400.0;
// Custom margins in settings are points: 36 / 72 gives 0.5 inch.
constexpr double kPointsPerInch = 72.0;

// Header and footer text is page content to the printer: anything that
// looks like markup in a title or URL must print as text.
std::string EscapeHtml(const std::string& text) {
  // Each of the five characters becomes its entity, so a title "a<b" prints as "a&lt;b".
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The printer's own header uses a zero font size unless told otherwise.
std::string Band(const std::string& left, const std::string& right) {
  // Flex space-between puts the two parts at the band's ends. Callers escape plain text before
  // passing it, while printer placeholders such as the title span go in as markup.
  return "<div style=\"font-size:9px;width:100%;margin:0 0.4in;"
         "display:flex;justify-content:space-between;"
         "font-family:sans-serif\"><span>" +
         left + "</span><span>" + right + "</span></div>";
}

// Binary mode writes the bytes unchanged; after a short write or a failing close, the partial file
// is removed.
bool WriteFile(const std::wstring& path, const std::string& bytes) {
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file)
    return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose runs even after a short write, and its result counts because buffered data may only be
  // written then.
  ok = fclose(file) == 0 && ok;
  if (!ok)
    _wremove(path.c_str());
  return ok;
}

}  // namespace

cdp::page::PrintToPdf PdfPrintCommand(const CefPdfPrintSettings& settings,
                                      const std::string& page_url) {
  cdp::page::PrintToPdf command;
  command.landscape = settings.landscape != 0;
  command.print_background = settings.backgrounds_enabled != 0;
  // Both sides must be set; with only one set, A4 is used.
  if (settings.page_width > 0 && settings.page_height > 0) {
    command.paper_width = settings.page_width / kMicronsPerInch;
    command.paper_height = settings.page_height / kMicronsPerInch;
  } else {
    // A4, as the framework promises for unset sizes.
    command.paper_width = 210000 / kMicronsPerInch;
    command.paper_height = 297000 / kMicronsPerInch;
  }
  // scale_factor is a percentage, so 150 becomes 1.5; zero or less leaves the command's default.
  if (settings.scale_factor > 0)
    command.scale = settings.scale_factor / 100.0;
  // PDF_PRINT_MARGIN_DEFAULT and any other value leave the margins unset, apart from the top and
  // bottom set for headers below.
  switch (settings.margin_type) {
    case PDF_PRINT_MARGIN_NONE:
      command.margin_top = command.margin_right = command.margin_bottom =
          command.margin_left = 0.0;
      break;
    case PDF_PRINT_MARGIN_MINIMUM:
      // One tenth of an inch on every side.
      command.margin_top = command.margin_right = command.margin_bottom =
          command.margin_left = 0.1;
      break;
    case PDF_PRINT_MARGIN_CUSTOM:
      command.margin_top = settings.margin_top / kPointsPerInch;
      command.margin_right = settings.margin_right / kPointsPerInch;
      command.margin_bottom = settings.margin_bottom / kPointsPerInch;
      command.margin_left = settings.margin_left / kPointsPerInch;
      break;
    default:
      break;
  }
  if (settings.header_footer_enabled) {
    // An empty header_footer_url falls back to the main frame's URL that the caller read.
    std::string url = settings.header_footer_url.empty()
                          ? page_url
                          : settings.header_footer_url.ToString();
    std::string title = settings.header_footer_title.ToString();
    command.display_header_footer = true;
    // The page's title is the printer's to fill unless one was given.
    command.header_template = Band(
        title.empty() ? "<span class=\"title\"></span>" : EscapeHtml(title),
        "<span class=\"date\"></span>");
    command.footer_template = Band(EscapeHtml(url),
                                   "<span class=\"pageNumber\"></span>/"
                                   "<span class=\"totalPages\"></span>");
    // The header and footer need room of their own.
    if (settings.margin_type == PDF_PRINT_MARGIN_DEFAULT) {
      // Half an inch at top and bottom; custom, none and minimum margins stay as chosen.
      command.margin_top = 0.5;
      command.margin_bottom = 0.5;
    }
  }
  return command;
}

void PrintBrowserToPdf(PageHost* page,
                       const std::wstring& path,
                       const CefPdfPrintSettings& settings,
                       CefRefPtr<CefPdfPrintCallback> callback) {
  CefRefPtr<CefBrowser> self = page->browser();
  // The response lambda captures this by value, so it outlives this call; nothing is posted when
  // there is no callback.
  auto finish = [callback, path](bool ok) {
    if (callback)
      PostTo(TID_UI, [callback, path, ok] {
        callback->OnPdfPrintFinished(CefString(path), ok);
      });
  };
  if (path.empty()) {
    LOG(ERROR) << "PrintToPDF needs a file path.";
    finish(false);
    return;
  }
  CefRefPtr<CefFrame> frame = self->GetMainFrame();
  // With no main frame the URL is empty, which leaves the footer's left side empty unless
  // header_footer_url is set.
  std::string url = frame ? frame->GetURL().ToString() : std::string();
  // A protocol error, undecodable or empty data, or a failed write each end in finish(false).
  page->session().Send(
      PdfPrintCommand(settings, url),
      [self, path,
       finish](const cdp::Response<cdp::page::PrintToPdfResult>& r) {
        std::string bytes;
        if (!r.ok) {
          LOG(ERROR) << "The page could not be printed: " << r.error_message;
          finish(false);
          return;
        }
        // Empty decoded data counts as a failure, so no empty file is written.
        if (!devtools::Base64Decode(r.result.data, &bytes) || bytes.empty()) {
          LOG(ERROR) << "The printed page came back unreadable.";
          finish(false);
          return;
        }
        bool ok = WriteFile(path, bytes);
        if (!ok)
          LOG(ERROR) << "Cannot write the PDF file "
                     << CefString(path).ToString();
        finish(ok);
      });
}

}  // namespace engine
