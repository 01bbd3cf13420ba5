// JSON text to and from the framework's values. Reading is nlohmann's
// strict parser behind a small scan that enforces the nesting limit (so a
// hostile file cannot make the conversion recurse without bound) and, when
// asked, blanks trailing commas, which nlohmann has no option for. Writing
// is done here rather than by nlohmann so that binary values, double
// formatting and the pretty layout follow the options.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "include/cef_parser.h"
#include "values/values_impl.h"

namespace {

struct ScanResult {
  bool too_deep = false;
  size_t too_deep_at = 0;
};

bool IsJsonSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Walks the text outside strings once. Blanking a trailing comma with a
// space keeps every later byte where it was, so error positions still
// point into the caller's text.
ScanResult ScanStructure(std::string& text, bool blank_trailing_commas) {
  ScanResult result;
  int depth = 0;
  bool in_string = false;
  char last_significant = '\0';
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > cef_values::kMaxJsonDepth) {
        result.too_deep = true;
        result.too_deep_at = i;
        return result;
      }
    } else if (c == ']' || c == '}') {
      --depth;
    } else if (c == ',' && blank_trailing_commas && last_significant != '[' &&
               last_significant != '{' && last_significant != ',') {
      size_t next = i + 1;
      while (next < text.size() && IsJsonSpace(text[next]))
        ++next;
      if (next < text.size() && (text[next] == ']' || text[next] == '}')) {
        text[i] = ' ';
        continue;
      }
    }
    if (!IsJsonSpace(c))
      last_significant = c;
  }
  return result;
}

// "Line: L, column: C, " for the byte at |offset| (0-based).
std::string Position(const std::string& text, size_t offset) {
  size_t line = 1;
  size_t column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "Line: " + std::to_string(line) +
         ", column: " + std::to_string(column) + ", ";
}

// nlohmann's message without its exception prefix and its own position.
std::string Reason(const nlohmann::json::parse_error& error) {
  std::string what = error.what();
  const size_t column = what.find("column ");
  size_t start =
      column == std::string::npos ? what.find("] ") : what.find(": ", column);
  if (start == std::string::npos)
    return what;
  std::string reason = what.substr(start + 2);
  if (!reason.empty() && reason[0] >= 'a' && reason[0] <= 'z')
    reason[0] = static_cast<char>(reason[0] - 'a' + 'A');
  return reason;
}

CefRefPtr<CefValue> Parse(std::string text,
                          cef_json_parser_options_t options,
                          std::string* error) {
  const ScanResult scan =
      ScanStructure(text, (options & JSON_PARSER_ALLOW_TRAILING_COMMAS) != 0);
  if (scan.too_deep) {
    *error = Position(text, scan.too_deep_at) + "Too much nesting (more than " +
             std::to_string(cef_values::kMaxJsonDepth) + " levels).";
    return nullptr;
  }
  try {
    return cef_values::JsonToValue(nlohmann::json::parse(text));
  } catch (const nlohmann::json::parse_error& e) {
    // |byte| counts from 1 and names the character that failed.
    *error = Position(text, e.byte > 0 ? e.byte - 1 : 0) + Reason(e);
  } catch (const nlohmann::json::exception& e) {
    *error = Position(text, 0) + e.what();
  }
  return nullptr;
}

class Writer {
 public:
  explicit Writer(cef_json_writer_options_t options)
      : omit_binary_((options & JSON_WRITER_OMIT_BINARY_VALUES) != 0),
        omit_double_type_(
            (options & JSON_WRITER_OMIT_DOUBLE_TYPE_PRESERVATION) != 0),
        pretty_((options & JSON_WRITER_PRETTY_PRINT) != 0) {}

  bool Write(CefRefPtr<CefValue> value, int level) {
    // Containers are shared by reference, so a dictionary can hold itself;
    // the nesting limit ends that instead of the stack.
    switch (value->GetType()) {
      case VTYPE_BOOL:
        out_ += value->GetBool() ? "true" : "false";
        return true;
      case VTYPE_INT:
        out_ += std::to_string(value->GetInt());
        return true;
      case VTYPE_DOUBLE:
        WriteDouble(value->GetDouble());
        return true;
      case VTYPE_STRING:
        WriteString(value->GetString().ToString());
        return true;
      case VTYPE_BINARY:
        // Only reached at the top level or when binaries are not omitted.
        return false;
      case VTYPE_DICTIONARY:
        return WriteDictionary(value->GetDictionary(), level);
      case VTYPE_LIST:
        return WriteList(value->GetList(), level);
      default:
        out_ += "null";
        return true;
    }
  }

  std::string Finish() {
    if (pretty_)
      out_ += kLineEnd;
    return out_;
  }

 private:
  // Text files on Windows end their lines in CR LF.
  static constexpr const char* kLineEnd = "\r\n";

  bool Skipped(CefRefPtr<CefValue> value) const {
    return omit_binary_ && value->GetType() == VTYPE_BINARY;
  }

  void Indent(int level) { out_.append(static_cast<size_t>(level) * 3, ' '); }

  void WriteString(const std::string& text) {
    // Invalid UTF-8 becomes U+FFFD rather than failing the whole write.
    out_ += nlohmann::json(text).dump(-1, ' ', false,
                                      nlohmann::json::error_handler_t::replace);
  }

  void WriteDouble(double d) {
    if (!std::isfinite(d)) {
      out_ += "null";
      return;
    }
    if (omit_double_type_ && d == std::floor(d) && std::fabs(d) < 9.0e15) {
      out_ += std::to_string(static_cast<int64_t>(d));
      return;
    }
    // Shortest text that reads back to the same double, with ".0" kept on
    // whole numbers so that they stay doubles.
    out_ += nlohmann::json(d).dump();
  }

  bool WriteDictionary(CefRefPtr<CefDictionaryValue> dictionary, int level) {
    // Containers are shared by reference, so a dictionary can hold itself;
    // the nesting limit ends that instead of the stack.
    DepthScope scope(&depth_);
    if (depth_ > cef_values::kMaxJsonDepth)
      return false;
    CefDictionaryValue::KeyList keys;
    dictionary->GetKeys(keys);
    std::vector<std::string> sorted;
    for (const CefString& key : keys)
      sorted.push_back(key.ToString());
    std::sort(sorted.begin(), sorted.end());
    out_ += "{";
    bool first = true;
    for (const std::string& key : sorted) {
      CefRefPtr<CefValue> child = dictionary->GetValue(key);
      if (!child || Skipped(child))
        continue;
      if (!first)
        out_ += ",";
      first = false;
      if (pretty_) {
        out_ += kLineEnd;
        Indent(level + 1);
      }
      WriteString(key);
      out_ += pretty_ ? ": " : ":";
      if (!Write(child, level + 1))
        return false;
    }
    if (pretty_ && !first) {
      out_ += kLineEnd;
      Indent(level);
    }
    out_ += "}";
    return true;
  }

  bool WriteList(CefRefPtr<CefListValue> list, int level) {
    DepthScope scope(&depth_);
    if (depth_ > cef_values::kMaxJsonDepth)
      return false;
    out_ += "[";
    bool first = true;
    for (size_t i = 0; i < list->GetSize(); ++i) {
      CefRefPtr<CefValue> child = list->GetValue(i);
      if (!child || Skipped(child))
        continue;
      if (!first)
        out_ += pretty_ ? ", " : ",";
      else if (pretty_)
        out_ += " ";
      first = false;
      if (!Write(child, level))
        return false;
    }
    if (pretty_ && !first)
      out_ += " ";
    out_ += "]";
    return true;
  }

  struct DepthScope {
    explicit DepthScope(int* depth) : depth_(depth) { ++*depth_; }
    ~DepthScope() { --*depth_; }
    int* depth_;
  };

  const bool omit_binary_;
  const bool omit_double_type_;
  const bool pretty_;
  int depth_ = 0;
  std::string out_;
};

}  // namespace

CefRefPtr<CefValue> CefParseJSON(const CefString& json_string,
                                 cef_json_parser_options_t options) {
  std::string error;
  return Parse(json_string.ToString(), options, &error);
}

CefRefPtr<CefValue> CefParseJSON(const void* json,
                                 size_t json_size,
                                 cef_json_parser_options_t options) {
  std::string error;
  if (!json)
    return Parse(std::string(), options, &error);
  return Parse(std::string(static_cast<const char*>(json), json_size), options,
               &error);
}

CefRefPtr<CefValue> CefParseJSONAndReturnError(
    const CefString& json_string,
    cef_json_parser_options_t options,
    CefString& error_msg_out) {
  std::string error;
  CefRefPtr<CefValue> value = Parse(json_string.ToString(), options, &error);
  error_msg_out = value ? std::string() : error;
  return value;
}

CefString CefWriteJSON(CefRefPtr<CefValue> node,
                       cef_json_writer_options_t options) {
  if (!node)
    return CefString();
  Writer writer(options);
  if (!writer.Write(node, 0))
    return CefString();
  return writer.Finish();
}
