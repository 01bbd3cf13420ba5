#ifndef KOVREL_BROWSER_OSR_CF_HTML_H_
#define KOVREL_BROWSER_OSR_CF_HTML_H_

#include <cstddef>
#include <string>

namespace client {

// The "HTML Format" clipboard text for the UTF-8 fragment |html| from
// |base_url|: a header of byte offsets, then the fragment wrapped in a
// document with its start and end marked. Empty for an empty fragment.
std::string MakeCfHtml(const std::string& html, const std::string& base_url);

// What a "HTML Format" text says: the page it came from and where its
// fragment lies (byte offsets into |cf_html|). Offsets the text does not
// give stay at npos.
struct CfHtmlParts {
  std::string base_url;
  size_t fragment_start = std::string::npos;
  size_t fragment_end = std::string::npos;
};
CfHtmlParts ParseCfHtml(const std::string& cf_html);

// The fragment |cf_html| carries, bounded by its length; empty when it
// names none.
std::string CfHtmlFragment(const std::string& cf_html, std::string* base_url);

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_CF_HTML_H_
