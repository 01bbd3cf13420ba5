#include "include/cef_parser.h"
#include "include/cef_values.h"
#include "values/values_impl.h"

CefRefPtr<CefValue> CefParseJSON(const CefString& json_string,
                                 cef_json_parser_options_t options) {
  const nlohmann::json parsed = nlohmann::json::parse(
      json_string.ToString(), nullptr, /*allow_exceptions=*/false,
      /*ignore_comments=*/false);
  if (parsed.is_discarded()) {
    if (!(options & JSON_PARSER_ALLOW_TRAILING_COMMAS))
      return nullptr;
    // The library has no switch for trailing commas; drop each comma that
    // only white space separates from a closing bracket, outside strings.
    const std::string text = json_string.ToString();
    std::string cleaned;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (in_string) {
        cleaned.push_back(c);
        if (c == '\\' && i + 1 < text.size())
          cleaned.push_back(text[++i]);
        else if (c == '"')
          in_string = false;
        continue;
      }
      if (c == '"')
        in_string = true;
      if (c == ',') {
        size_t next = text.find_first_not_of(" \t\r\n", i + 1);
        if (next != std::string::npos &&
            (text[next] == '}' || text[next] == ']'))
          continue;
      }
      cleaned.push_back(c);
    }
    const nlohmann::json retry =
        nlohmann::json::parse(cleaned, nullptr, false, false);
    if (retry.is_discarded())
      return nullptr;
    return cef_values::JsonToValue(retry);
  }
  return cef_values::JsonToValue(parsed);
}

CefString CefWriteJSON(CefRefPtr<CefValue> node,
                       cef_json_writer_options_t options) {
  if (!node)
    return CefString();
  const nlohmann::json json = cef_values::ValueToJson(node);
  // Text that is not UTF-8 is written with replacement characters rather
  // than failing the whole document.
  return json.dump((options & JSON_WRITER_PRETTY_PRINT) ? 2 : -1, ' ', false,
                   nlohmann::json::error_handler_t::replace);
}
