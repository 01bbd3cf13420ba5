#include "tests/kovrel/browser/osr_cf_html.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>

namespace client {

namespace {

const char kStartFragment[] = "<html>\r\n<body>\r\n<!--StartFragment-->";
const char kEndFragment[] = "<!--EndFragment-->\r\n</body>\r\n</html>";

// The decimal number after the first |label|, read as strtoul would;
// npos when the label is missing.
size_t NumberAfter(const std::string& text, const char* label) {
  const size_t at = text.find(label);
  if (at == std::string::npos)
    return std::string::npos;
  return static_cast<size_t>(
      strtoul(text.c_str() + at + strlen(label), nullptr, 10));
}

}  // namespace

std::string MakeCfHtml(const std::string& html, const std::string& base_url) {
  if (html.empty())
    return std::string();
  // The header states the offsets of what follows it, each a fixed ten
  // digits wide, so its own length is known before they are.
  const char kHeader[] =
      "Version:0.9\r\nStartHTML:%010u\r\nEndHTML:%010u\r\n"
      "StartFragment:%010u\r\nEndFragment:%010u\r\n";
  std::string source;
  if (!base_url.empty())
    source = "SourceURL:" + base_url + "\r\n";
  char probe[256];
  const size_t header_length = static_cast<size_t>(
      snprintf(probe, sizeof(probe), kHeader, 0u, 0u, 0u, 0u));
  const size_t start_html = header_length + source.size();
  const size_t start_fragment = start_html + strlen(kStartFragment);
  const size_t end_fragment = start_fragment + html.size();
  const size_t end_html = end_fragment + strlen(kEndFragment);
  char header[256];
  snprintf(header, sizeof(header), kHeader, static_cast<unsigned>(start_html),
           static_cast<unsigned>(end_html),
           static_cast<unsigned>(start_fragment),
           static_cast<unsigned>(end_fragment));
  return header + source + kStartFragment + html + kEndFragment;
}

CfHtmlParts ParseCfHtml(const std::string& cf_html) {
  CfHtmlParts parts;
  const size_t source = cf_html.find("SourceURL:");
  if (source != std::string::npos) {
    const size_t begin = source + strlen("SourceURL:");
    const size_t end = cf_html.find('\n', begin);
    parts.base_url = cf_html.substr(
        begin, end == std::string::npos ? std::string::npos : end - begin);
    // Lines end in CR LF; the CR is no part of the address.
    if (!parts.base_url.empty() && parts.base_url.back() == '\r')
      parts.base_url.pop_back();
  }
  size_t html_start = cf_html.find("<html");
  if (html_start == std::string::npos)
    html_start = 0;
  const size_t marker = cf_html.find("<!--StartFragment", html_start);
  if (marker != std::string::npos) {
    const size_t close = cf_html.find('>', marker);
    if (close != std::string::npos)
      parts.fragment_start = close + 1;
    const size_t end_marker = cf_html.rfind("<!--EndFragment");
    parts.fragment_end =
        end_marker != std::string::npos ? end_marker : cf_html.rfind('<');
  } else {
    parts.fragment_start = NumberAfter(cf_html, "StartFragment:");
    parts.fragment_end = NumberAfter(cf_html, "EndFragment:");
  }
  return parts;
}

std::string CfHtmlFragment(const std::string& cf_html, std::string* base_url) {
  CfHtmlParts parts = ParseCfHtml(cf_html);
  base_url->assign(parts.base_url);
  if (parts.fragment_start == std::string::npos ||
      parts.fragment_end == std::string::npos) {
    return std::string();
  }
  // Offsets come from whoever made the text: keep them inside it.
  const size_t end = std::min(parts.fragment_end, cf_html.size());
  if (parts.fragment_start >= end)
    return std::string();
  return cf_html.substr(parts.fragment_start, end - parts.fragment_start);
}

}  // namespace client
