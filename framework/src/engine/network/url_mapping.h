// The browser knows nothing of the application's custom standard schemes, so
// their URLs travel through it as URLs of a private http origin per host and
// are turned back before anything reaches the application:
//
//   kovrel://Host/path?q#f  <->  http://host.kovrel.scheme.invalid/path?q#f
//
// The .invalid name can never resolve: if a request were ever not
// intercepted it would fail instead of leaving the machine.

#ifndef KOVREL_FRAMEWORK_ENGINE_URL_MAPPING_H_
#define KOVREL_FRAMEWORK_ENGINE_URL_MAPPING_H_

#include <string>

namespace engine {

// The suffix that marks a mapped host, after the scheme's name.
extern const char kMappedHostSuffix[];

// True when |url| is of a registered custom standard scheme.
bool IsCustomStandardUrl(const std::string& url);

// The browser's form of |url|; other URLs are returned unchanged.
std::string ToEngineUrl(const std::string& url);

// The application's form of a URL the browser reports; URLs that are not
// mapped are returned unchanged.
std::string ToAppUrl(const std::string& url);

// The browser refuses subresources of schemes it does not know, so absolute
// custom-scheme URLs written in a page, script or style sheet are rewritten
// to their mapped form as the body passes to the browser. Only
// "scheme://host" with a plain host is touched.
std::string MapUrlsInText(const std::string& text);

// True for MIME types whose bodies may carry such URLs.
bool IsRewritableMimeType(const std::string& mime_type);

// For a mapped URL: its custom scheme and host. False otherwise.
bool ParseMappedUrl(const std::string& engine_url,
                    std::string* scheme,
                    std::string* host);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_URL_MAPPING_H_
