/*
 * Builds and reads prompt queries. PromptScript writes a script whose answer arrives as
 * "Prompt.<type>:<text>", and ParsePromptAnswer splits such a request at the first colon after the
 * prefix.
 */
#include "tests/kovrel/browser/prompt_query_handler.h"

namespace client {

namespace {

const char kPrefix[] = "Prompt.";

// Puts a backslash before each backslash and single quote, so "it's" becomes "it\'s" and cannot
// end the quoted script string early.
std::string EscapeForSingleQuotes(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '\\' || c == '\'')
      escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

bool ParsePromptAnswer(const std::string& request,
                       std::string* type,
                       std::string* result) {
  const std::string prefix = kPrefix;
  if (request.compare(0, prefix.size(), prefix) != 0)
    return false;
  const std::string rest = request.substr(prefix.size());
  // Only the first colon counts, so "Prompt.DSF:1:2" gives type "DSF" and result "1:2".
  const size_t colon = rest.find(':');
  if (colon == std::string::npos)
    return false;
  *type = rest.substr(0, colon);
  *result = rest.substr(colon + 1);
  return true;
}

std::string PromptScript(const std::string& type,
                         const std::string& label,
                         const std::string& default_value) {
  // A cancelled prompt() returns null, which script string concatenation turns into the text
  // "null".
  return "window.cefQuery({'request': '" + std::string(kPrefix) +
         EscapeForSingleQuotes(type) + ":' + prompt('" +
         EscapeForSingleQuotes(label) + "', '" +
         EscapeForSingleQuotes(default_value) + "')});";
}

}  // namespace client
