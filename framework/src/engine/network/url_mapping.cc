/*
 * Converts between the application's custom standard-scheme URLs and their browser form, an http
 * host under kMappedHostSuffix, and rewrites such URLs found inside text bodies. Split breaks a
 * URL into a lower-case scheme, its authority and the remainder. A URL is mapped forward only when
 * its scheme is registered with the lowest option bit set and its authority is a plain host.
 * ParseMappedUrl and ToAppUrl reverse the mapping by removing the suffix and taking the last label
 * as the scheme. Registrations are looked up in cef_core on every call.
 */
#include "engine/network/url_mapping.h"

#include <cctype>
#include <vector>

#include "core/context.h"

namespace engine {

const char kMappedHostSuffix[] = ".scheme.invalid";

namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct Parts {
  std::string scheme;     // lower-case
  std::string authority;  // as written
  std::string rest;       // path, query and fragment
};

bool Split(const std::string& url, Parts* parts) {
  size_t colon = url.find("://");
  if (colon == std::string::npos || colon == 0)
    return false;
  for (size_t i = 0; i < colon; ++i) {
    char c = url[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' &&
        c != '.') {
      return false;
    }
  }
  parts->scheme = Lower(url.substr(0, colon));
  size_t start = colon + 3;
  size_t end = url.find_first_of("/?#", start);
  if (end == std::string::npos)
    end = url.size();
  parts->authority = url.substr(start, end - start);
  parts->rest = url.substr(end);
  return true;
}

bool IsStandardCustom(const std::string& scheme) {
  int options = 0;
  return cef_core::FindCustomScheme(scheme, &options) && (options & 1);
}

// Hosts become DNS labels of the mapped name; anything that could change
// where the URL points (user info, ports, more slashes) is not mapped.
bool IsPlainHost(const std::string& host) {
  if (host.empty())
    return false;
  for (char c : host) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' &&
        c != '_') {
      return false;
    }
  }
  return true;
}

}  // namespace

bool IsCustomStandardUrl(const std::string& url) {
  Parts parts;
  return Split(url, &parts) && IsStandardCustom(parts.scheme);
}

std::string ToEngineUrl(const std::string& url) {
  Parts parts;
  if (!Split(url, &parts) || !IsStandardCustom(parts.scheme))
    return url;
  // A port or user info contains ":" or "@", which fails IsPlainHost, so such URLs come back
  // unchanged.
  std::string host = Lower(parts.authority);
  if (!IsPlainHost(host))
    return url;
  std::string rest = parts.rest.empty() ? "/" : parts.rest;
  if (rest[0] != '/')
    rest = "/" + rest;
  return "http://" + host + "." + parts.scheme + kMappedHostSuffix + rest;
}

std::string MapUrlsInText(const std::string& text) {
  std::vector<cef_core::CustomScheme> schemes = cef_core::GetCustomSchemes();
  std::string out;
  size_t copied = 0;
  size_t pos = 0;
  while ((pos = text.find("://", pos)) != std::string::npos) {
    // The scheme name before "://".
    size_t start = pos;
    // Walks back from "://" over scheme characters. If "://" opens the text, the scheme is empty
    // and never matches.
    while (start > 0 &&
           (std::isalnum(static_cast<unsigned char>(text[start - 1])) ||
            text[start - 1] == '+' || text[start - 1] == '-' ||
            text[start - 1] == '.')) {
      --start;
    }
    std::string scheme = Lower(text.substr(start, pos - start));
    size_t host_start = pos + 3;
    size_t host_end = host_start;
    while (host_end < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[host_end])) ||
            text[host_end] == '-' || text[host_end] == '.' ||
            text[host_end] == '_')) {
      ++host_end;
    }
    bool known = false;
    for (const cef_core::CustomScheme& s : schemes)
      known = known || (s.name == scheme && (s.options & 1));
    // Only the span from the scheme through the host is replaced; whatever follows the host is
    // copied through unchanged.
    if (known && host_end > host_start) {
      out.append(text, copied, start - copied);
      out += "http://" + Lower(text.substr(host_start, host_end - host_start)) +
             "." + scheme + kMappedHostSuffix;
      copied = host_end;
    }
    // The scan resumes after the host, or after "://" when there is no host, so nothing is
    // examined twice.
    pos = host_end > pos + 3 ? host_end : pos + 3;
  }
  // Every replacement moves copied past "://", so a zero here means nothing was replaced and the
  // input is returned as is.
  if (copied == 0)
    return text;
  out.append(text, copied, std::string::npos);
  return out;
}

bool IsRewritableMimeType(const std::string& mime_type) {
  // Parameters after ";" are dropped and the type is compared in lower case.
  std::string type = Lower(mime_type.substr(0, mime_type.find(';')));
  return type == "text/html" || type == "text/css" ||
         type == "text/javascript" || type == "application/javascript" ||
         type == "application/x-javascript" || type == "image/svg+xml" ||
         type == "application/xhtml+xml";
}

bool ParseMappedUrl(const std::string& engine_url,
                    std::string* scheme,
                    std::string* host) {
  Parts parts;
  if (!Split(engine_url, &parts) || parts.scheme != "http")
    return false;
  std::string authority = Lower(parts.authority);
  const std::string suffix = kMappedHostSuffix;
  if (authority.size() <= suffix.size() ||
      authority.compare(authority.size() - suffix.size(), suffix.size(),
                        suffix) != 0) {
    return false;
  }
  std::string name = authority.substr(0, authority.size() - suffix.size());
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0)
    return false;
  std::string custom = name.substr(dot + 1);
  if (!IsStandardCustom(custom))
    return false;
  *scheme = custom;
  *host = name.substr(0, dot);
  return true;
}

std::string ToAppUrl(const std::string& url) {
  std::string scheme, host;
  if (!ParseMappedUrl(url, &scheme, &host))
    return url;
  Parts parts;
  // Split already succeeded inside ParseMappedUrl. The host comes back in lower case, so a URL
  // that began as "Host" returns as "host".
  Split(url, &parts);
  return scheme + "://" + host + (parts.rest.empty() ? "/" : parts.rest);
}

}  // namespace engine
