/*
 * Translates the page protocol's typed values to and from the JSON the page script speaks. Script
 * values and ops are positional arrays led by a short tag such as "s", "r" or "get", while
 * outcomes, nodes, requests and answers are objects with short keys. Value decoding is lenient: a
 * bad value becomes undefined and bad list entries are skipped. An op list is accepted only if
 * every op has its exact shape, and the request and answer decoders write their output only on
 * success. The text helpers at the end parse without exceptions and serialize with invalid UTF-8
 * replaced.
 */
#include "ipc/page_protocol_codec.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "devtools/base64.h"
#include "ipc/wire_fields.h"

namespace ipc {

using Json = nlohmann::json;
using Type = PageValue::Type;
using Verb = PageOp::Verb;
using wire::Has;
using wire::ReadBool;
using wire::ReadInteger;
using wire::ReadString;
using wire::ToInteger;

namespace {

// Deeper than the page ever describes (it goes one level into objects); a
// description nested further is not followed.
constexpr int kMaxDepth = 64;

// ---------------------------------------------------------------------------
// Values

Json EncodeValue(const PageValue& value);

Json EncodeValues(const std::vector<PageValue>& values) {
  Json out = Json::array();
  for (const PageValue& value : values)
    out.push_back(EncodeValue(value));
  return out;
}

// Written shapes are: a function as ["r",id,"f",name], an array buffer as ["r",id,"ab",length], an
// array as ["r",id,"a",length, items or null], and a plain object as ["r",id,"o", properties or
// null], with a trailing 1 when complete. DecodePageObject reads the same shapes back.
Json EncodePageObject(const PageValue& value) {
  switch (value.object_kind) {
    case PageValue::ObjectKind::kFunction:
      return {"r", value.id, "f", value.text};
    case PageValue::ObjectKind::kArrayBuffer:
      return {"r", value.id, "ab", value.number};
    case PageValue::ObjectKind::kArray:
      return {"r", value.id, "a", value.number,
              value.described ? EncodeValues(value.items) : Json(nullptr)};
    case PageValue::ObjectKind::kObject:
      break;
  }
  if (!value.described)
    return {"r", value.id, "o", nullptr};
  // Snapshot properties go as [name, value] pairs, without attributes.
  Json properties = Json::array();
  for (const PageProperty& property : value.properties)
    properties.push_back({property.name, EncodeValue(property.value)});
  if (value.complete)
    return {"r", value.id, "o", properties, 1};
  return {"r", value.id, "o", properties};
}

Json EncodeValue(const PageValue& value) {
  switch (value.type) {
    case Type::kUndefined:
      return Json::array({"u"});
    case Type::kNull:
      return Json::array({"n"});
    case Type::kBool:
      return {"b", value.boolean};
    case Type::kInt:
      // The tag tells the page which integer type it gets, and the stored double is cast to that
      // width before it is written.
      return {"i", static_cast<int32_t>(value.number)};
    case Type::kUInt:
      return {"ui", static_cast<uint32_t>(value.number)};
    case Type::kDouble:
      // JSON has no NaN or infinity, so these travel as strings under their own tag "dn".
      if (!std::isfinite(value.number)) {
        return {"dn", std::isnan(value.number) ? "NaN"
                      : value.number > 0       ? "Infinity"
                                               : "-Infinity"};
      }
      return {"d", value.number};
    case Type::kDate:
      return {"dt", value.number};
    case Type::kString:
      return {"s", value.text};
    case Type::kPageObject:
      // The page's own description passes on whole; a reference to the
      // page is the number alone.
      if (value.from_page)
        return EncodePageObject(value);
      return {"r", value.id};
    case Type::kNewFunction:
      // id is the number the page files the function under; function_id is the number its stub
      // sends back when called.
      return {"f", value.id, value.function_id, value.text};
    case Type::kNewArray:
      return {"a", value.id, EncodeValues(value.items)};
    case Type::kNewArrayBuffer:
      // The buffer's bytes go as base64 text, since JSON strings cannot hold arbitrary bytes.
      return {"ab", value.id, devtools::Base64Encode(value.text)};
    case Type::kNewObject: {
      // Plain properties go as [name, value, attributes] and accessors as [name, getter, setter,
      // attributes], with each getter and setter itself an encoded value.
      Json plain = Json::array();
      for (const PageProperty& property : value.properties) {
        plain.push_back(
            {property.name, EncodeValue(property.value), property.attributes});
      }
      Json accessors = Json::array();
      for (const PageAccessor& accessor : value.accessors) {
        accessors.push_back({accessor.name, EncodeValue(accessor.getter),
                             EncodeValue(accessor.setter),
                             accessor.attributes});
      }
      return {"o", value.id, plain, accessors};
    }
  }
  // Reached only for a type value outside the enum's listed ones.
  return Json::array({"u"});
}

// A missing element or one of the wrong type reads as 0 here, or as an empty string in StringAt. A
// short array therefore decodes with defaults instead of failing.
double NumberAt(const Json& d, size_t i) {
  return d.size() > i && d[i].is_number() ? d[i].get<double>() : 0.0;
}

std::string StringAt(const Json& d, size_t i) {
  return d.size() > i && d[i].is_string() ? d[i].get<std::string>()
                                          : std::string();
}

bool IdAt(const Json& d, size_t i, long long* id) {
  return d.size() > i && ToInteger(d[i], id);
}

PageValue DecodeValue(const Json& d, int depth);

std::vector<PageValue> DecodeValues(const Json& list, int depth) {
  std::vector<PageValue> values;
  for (const Json& item : list)
    values.push_back(DecodeValue(item, depth + 1));
  return values;
}

// ["r", id] with nothing after it is a bare reference and keeps from_page false; anything longer
// is the page's description. A non-integer id or a non-string kind yields undefined.
PageValue DecodePageObject(const Json& d, int depth) {
  PageValue v = PageValue::Of(Type::kPageObject);
  if (!IdAt(d, 1, &v.id))
    return PageValue::Undefined();
  if (d.size() == 2)
    return v;  // a reference alone
  v.from_page = true;
  if (!d[2].is_string())
    return PageValue::Undefined();
  const std::string what = d[2].get<std::string>();
  if (what == "f") {
    v.object_kind = PageValue::ObjectKind::kFunction;
    v.text = StringAt(d, 3);
  } else if (what == "ab") {
    v.object_kind = PageValue::ObjectKind::kArrayBuffer;
    v.number = NumberAt(d, 3);
  } else if (what == "a") {
    v.object_kind = PageValue::ObjectKind::kArray;
    v.number = NumberAt(d, 3);
    // Items are read only when the fifth element is an array. A null there leaves described false,
    // matching what the encoder writes for an undescribed array.
    if (d.size() > 4 && d[4].is_array()) {
      v.items = DecodeValues(d[4], depth);
      v.described = true;
    }
  } else if (d.size() > 3 && d[3].is_array()) {
    // Any other kind name is a plain object.
    for (const Json& entry : d[3]) {
      // Entries that are not [string, value] pairs are skipped and the rest kept.
      if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string())
        continue;
      PageProperty property;
      property.name = entry[0].get<std::string>();
      property.value = DecodeValue(entry[1], depth + 1);
      v.properties.push_back(std::move(property));
    }
    v.described = true;
    // complete holds only when the fifth element equals 1; a missing element or any other value
    // leaves it false.
    v.complete = d.size() > 4 && d[4] == 1;
  }
  // An "o" kind, or any unknown kind, whose properties element is not an array comes back as an
  // undescribed kObject with from_page set.
  return v;
}

// Every kind requires the id in element 1. A missing or bad structural part yields undefined,
// while single malformed properties or accessors are skipped.
PageValue DecodeNew(const std::string& type, const Json& d, int depth) {
  PageValue v;
  if (!IdAt(d, 1, &v.id))
    return PageValue::Undefined();
  if (type == "f") {
    v.type = Type::kNewFunction;
    if (d.size() < 3 || !ToInteger(d[2], &v.function_id))
      return PageValue::Undefined();
    v.text = StringAt(d, 3);
    return v;
  }
  if (type == "a") {
    v.type = Type::kNewArray;
    if (d.size() < 3 || !d[2].is_array())
      return PageValue::Undefined();
    v.items = DecodeValues(d[2], depth);
    return v;
  }
  if (type == "ab") {
    v.type = Type::kNewArrayBuffer;
    // Invalid base64 yields undefined rather than partial bytes.
    if (!devtools::Base64Decode(StringAt(d, 2), &v.text))
      return PageValue::Undefined();
    return v;
  }
  // From DecodeValue only the tag "o" reaches this point.
  v.type = Type::kNewObject;
  if (d.size() < 3 || !d[2].is_array())
    return PageValue::Undefined();
  for (const Json& entry : d[2]) {
    if (!entry.is_array() || entry.size() != 3 || !entry[0].is_string())
      continue;
    PageProperty property;
    property.name = entry[0].get<std::string>();
    property.value = DecodeValue(entry[1], depth + 1);
    // The result of ToInteger is not checked, so the property is kept whatever element 2 holds.
    ToInteger(entry[2], &property.attributes);
    v.properties.push_back(std::move(property));
  }
  if (d.size() > 3 && d[3].is_array()) {
    for (const Json& entry : d[3]) {
      if (!entry.is_array() || entry.size() != 4 || !entry[0].is_string())
        continue;
      PageAccessor accessor;
      accessor.name = entry[0].get<std::string>();
      accessor.getter = DecodeValue(entry[1], depth + 1);
      accessor.setter = DecodeValue(entry[2], depth + 1);
      ToInteger(entry[3], &accessor.attributes);
      v.accessors.push_back(std::move(accessor));
    }
  }
  return v;
}

PageValue DecodeValue(const Json& d, int depth) {
  // Each nesting level passes depth+1, so a value nested beyond kMaxDepth levels is cut off as
  // undefined instead of being recursed into. A non-array or untagged entry is undefined as well.
  if (depth > kMaxDepth || !d.is_array() || d.empty() || !d[0].is_string())
    return PageValue::Undefined();
  const std::string type = d[0].get<std::string>();
  PageValue v;
  if (type == "u")
    return v;
  if (type == "n")
    return PageValue::Of(Type::kNull);
  if (type == "b") {
    v.type = Type::kBool;
    // A missing or non-boolean payload reads as false.
    v.boolean = d.size() > 1 && d[1].is_boolean() && d[1].get<bool>();
    return v;
  }
  if (type == "i" || type == "ui" || type == "d" || type == "dt") {
    v.type = type == "i"    ? Type::kInt
             : type == "ui" ? Type::kUInt
             : type == "d"  ? Type::kDouble
                            : Type::kDate;
    // A missing or non-numeric payload reads as 0.
    v.number = NumberAt(d, 1);
    return v;
  }
  if (type == "dn") {
    v.type = Type::kDouble;
    // A missing payload, or text other than the two infinity names, decodes as NaN.
    const std::string text = d.size() > 1 && d[1].is_string()
                                 ? d[1].get<std::string>()
                                 : std::string("NaN");
    v.number = text == "Infinity"    ? std::numeric_limits<double>::infinity()
               : text == "-Infinity" ? -std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::quiet_NaN();
    return v;
  }
  if (type == "s") {
    v.type = Type::kString;
    v.text = StringAt(d, 1);
    return v;
  }
  if (type == "r")
    return DecodePageObject(d, depth);
  if (type == "f" || type == "a" || type == "ab" || type == "o")
    return DecodeNew(type, d, depth);
  return PageValue::Undefined();
}

// ---------------------------------------------------------------------------
// Ops

struct VerbName {
  Verb verb;
  const char* name;
};
// One table serves both directions, so each verb and each name must appear only once. The wire
// names differ from the enum names, e.g. kDefine is "set" and kDelete is "del".
constexpr VerbName kVerbs[] = {
    {Verb::kDefine, "set"},
    {Verb::kPut, "put"},
    {Verb::kGet, "get"},
    {Verb::kHas, "has"},
    {Verb::kDelete, "del"},
    {Verb::kKeys, "keys"},
    {Verb::kLength, "len"},
    {Verb::kCall, "call"},
    {Verb::kEval, "eval"},
    {Verb::kRelease, "rel"},
    {Verb::kQueryFunctions, "qfn"},
    {Verb::kQueryAnswer, "qa"},
};

const char* NameOf(Verb verb) {
  for (const VerbName& entry : kVerbs) {
    if (entry.verb == verb)
      return entry.name;
  }
  // A verb missing from the table encodes with an empty name, which DecodeOp would not accept.
  return "";
}

// Same shape as a bare reference value, ["r", id].
Json Target(const PageOp& op) {
  return Json::array({"r", op.target});
}

Json EncodeOp(const PageOp& op) {
  const char* verb = NameOf(op.verb);
  switch (op.verb) {
    case Verb::kDefine:
      return {verb, Target(op), op.name, EncodeValue(op.value), op.attributes};
    case Verb::kPut:
      // kPut always addresses by index; by_index is not consulted.
      return {verb, Target(op), op.index, EncodeValue(op.value)};
    case Verb::kGet:
    case Verb::kHas:
    case Verb::kDelete:
      if (op.by_index)
        return {verb, Target(op), op.index};
      return {verb, Target(op), op.name};
    case Verb::kKeys:
    case Verb::kLength:
      return {verb, Target(op)};
    case Verb::kCall:
      return {verb, Target(op),
              op.has_self ? EncodeValue(op.self) : Json(nullptr),
              EncodeValues(op.arguments)};
    case Verb::kEval:
      // Ops that address no object put null in the target slot, so every op keeps the verb,
      // target, rest order.
      return {verb, nullptr, op.code};
    case Verb::kRelease:
      return {verb, nullptr, op.released};
    case Verb::kQueryFunctions:
      return {verb,    nullptr,        op.channel,
              op.name, op.cancel_name, op.attributes};
    case Verb::kQueryAnswer:
      return {verb,       nullptr, op.channel,    op.query_id,
              op.success, op.keep, op.error_code, op.text};
  }
  return Json::array();
}

// All checks run before *out is written, so a rejected op leaves it unchanged. Each verb has an
// exact element count: ["get", ["r", 3], "x"] decodes, but ["get", ["r", 3]] does not.
bool DecodeOp(const Json& d, PageOp* out) {
  if (!d.is_array() || d.size() < 2 || !d[0].is_string())
    return false;
  PageOp op;
  const std::string verb = d[0].get<std::string>();
  bool known = false;
  // The loop does not stop at a match; because the names are unique, at most one entry matches.
  for (const VerbName& entry : kVerbs) {
    if (verb == entry.name) {
      op.verb = entry.verb;
      known = true;
    }
  }
  if (!known)
    return false;
  if (op.verb == Verb::kEval || op.verb == Verb::kRelease) {
    if (d.size() != 3 || !d[1].is_null())
      return false;
    if (op.verb == Verb::kEval) {
      if (!d[2].is_string())
        return false;
      op.code = d[2].get<std::string>();
    } else {
      if (!d[2].is_array())
        return false;
      // A single non-integer id rejects the whole release op.
      for (const Json& id : d[2]) {
        long long number = 0;
        if (!ToInteger(id, &number))
          return false;
        op.released.push_back(number);
      }
    }
    *out = std::move(op);
    return true;
  }
  if (op.verb == Verb::kQueryFunctions) {
    if (d.size() != 6 || !d[1].is_null() || !ToInteger(d[2], &op.channel) ||
        !d[3].is_string() || !d[4].is_string() ||
        !ToInteger(d[5], &op.attributes)) {
      return false;
    }
    op.name = d[3].get<std::string>();
    op.cancel_name = d[4].get<std::string>();
    *out = std::move(op);
    return true;
  }
  if (op.verb == Verb::kQueryAnswer) {
    if (d.size() != 8 || !d[1].is_null() || !ToInteger(d[2], &op.channel) ||
        !ToInteger(d[3], &op.query_id) || !d[4].is_boolean() ||
        !d[5].is_boolean() || !ToInteger(d[6], &op.error_code) ||
        !d[7].is_string()) {
      return false;
    }
    op.success = d[4].get<bool>();
    op.keep = d[5].get<bool>();
    op.text = d[7].get<std::string>();
    *out = std::move(op);
    return true;
  }
  const Json& target = d[1];
  // The remaining verbs need the target as ["r", integer], the shape Target() writes.
  if (!target.is_array() || target.size() != 2 || target[0] != "r" ||
      !ToInteger(target[1], &op.target)) {
    return false;
  }
  switch (op.verb) {
    case Verb::kDefine:
      if (d.size() != 5 || !d[2].is_string() ||
          !ToInteger(d[4], &op.attributes)) {
        return false;
      }
      op.name = d[2].get<std::string>();
      op.value = DecodeValue(d[3], 0);
      break;
    case Verb::kPut:
      if (d.size() != 4 || !ToInteger(d[2], &op.index))
        return false;
      op.by_index = true;
      op.value = DecodeValue(d[3], 0);
      break;
    case Verb::kGet:
    case Verb::kHas:
    case Verb::kDelete:
      if (d.size() != 3)
        return false;
      // A string selects a named property; otherwise an integer selects an index. For example,
      // ["has", ["r", 0], 2] asks about index 2 of the window.
      if (d[2].is_string()) {
        op.name = d[2].get<std::string>();
      } else if (ToInteger(d[2], &op.index)) {
        op.by_index = true;
      } else {
        return false;
      }
      break;
    case Verb::kKeys:
    case Verb::kLength:
      if (d.size() != 2)
        return false;
      break;
    case Verb::kCall:
      if (d.size() != 4 || !d[3].is_array())
        return false;
      // A null self leaves has_self false, so the call uses the window.
      op.has_self = !d[2].is_null();
      if (op.has_self)
        op.self = DecodeValue(d[2], 0);
      op.arguments = DecodeValues(d[3], 0);
      break;
    // Reached by no listed verb, because the earlier branches already returned for the rest.
    default:
      return false;
  }
  *out = std::move(op);
  return true;
}

// ---------------------------------------------------------------------------
// Requests

struct KindName {
  PageRequest::Kind kind;
  const char* name;
};
// kUnknown has no entry, so it is never written as "k", and any unrecognized "k" decodes to it.
constexpr KindName kRequestKinds[] = {
    {PageRequest::Kind::kContext, "ctx"},
    {PageRequest::Kind::kContinue, "cont"},
    {PageRequest::Kind::kFunction, "fn"},
    {PageRequest::Kind::kFocus, "focus"},
    {PageRequest::Kind::kError, "error"},
    {PageRequest::Kind::kQuery, "q"},
    {PageRequest::Kind::kCancelQuery, "qc"},
};

}  // namespace

Json EncodePageValue(const PageValue& value) {
  return EncodeValue(value);
}

PageValue DecodePageValue(const Json& json) {
  return DecodeValue(json, 0);
}

Json EncodePageOps(const PageOps& ops) {
  Json out = Json::array();
  for (const PageOp& op : ops)
    out.push_back(EncodeOp(op));
  return out;
}

// All or nothing: one op that fails DecodeOp rejects the list and leaves *out untouched.
bool DecodePageOps(const Json& json, PageOps* out) {
  if (!json.is_array())
    return false;
  PageOps ops;
  for (const Json& item : json) {
    PageOp op;
    if (!DecodeOp(item, &op))
      return false;
    ops.push_back(std::move(op));
  }
  *out = std::move(ops);
  return true;
}

// The shapes are {"v": value}, {"x": {"m": message, "st": stack}} and {"gone": true}.
Json EncodePageOutcome(const PageOutcome& outcome) {
  switch (outcome.state) {
    case PageOutcome::State::kValue:
      return {{"v", EncodeValue(outcome.value)}};
    case PageOutcome::State::kThrew:
      return {{"x", {{"m", outcome.exception}, {"st", outcome.stack}}}};
    case PageOutcome::State::kGone:
      break;
  }
  return {{"gone", true}};
}

PageOutcome DecodePageOutcome(const Json& json) {
  PageOutcome outcome;  // gone
  if (!json.is_object())
    return outcome;
  auto gone = json.find("gone");
  // A non-object decodes as gone, and so does "gone" with anything but the boolean false; {"gone":
  // 0} still counts as gone.
  if (gone != json.end() && !(gone->is_boolean() && !gone->get<bool>()))
    return outcome;
  auto x = json.find("x");
  // Any "x" means the page threw, whatever else is present. A string is taken as the message, and
  // any other non-object gets the placeholder "exception".
  if (x != json.end()) {
    outcome.state = PageOutcome::State::kThrew;
    if (x->is_object()) {
      ReadString(*x, "m", &outcome.exception);
      ReadString(*x, "st", &outcome.stack);
    } else if (x->is_string()) {
      outcome.exception = x->get<std::string>();
    } else {
      outcome.exception = "exception";
    }
    return outcome;
  }
  // With neither key, e.g. {}, the outcome is the value undefined.
  outcome.state = PageOutcome::State::kValue;
  auto v = json.find("v");
  if (v != json.end())
    outcome.value = DecodeValue(*v, 0);
  return outcome;
}

Json EncodePageNode(const PageNode& node) {
  Json attributes = Json::array();
  for (const auto& attribute : node.attributes)
    attributes.push_back({attribute.first, attribute.second});
  return {{"tag", node.tag},           {"name", node.name},
          {"editable", node.editable}, {"form", node.form_control},
          {"type", node.form_type},    {"value", node.value},
          {"attributes", attributes}};
}

PageNode DecodePageNode(const Json& json) {
  PageNode node;
  if (!json.is_object())
    return node;
  // Each field on its own: one of the wrong type leaves the others.
  ReadString(json, "tag", &node.tag);
  ReadString(json, "name", &node.name);
  ReadBool(json, "editable", &node.editable);
  ReadBool(json, "form", &node.form_control);
  ReadString(json, "type", &node.form_type);
  ReadString(json, "value", &node.value);
  auto attributes = json.find("attributes");
  if (attributes != json.end() && attributes->is_array()) {
    // Attribute entries other than pairs of strings are skipped.
    for (const Json& entry : *attributes) {
      if (entry.is_array() && entry.size() == 2 && entry[0].is_string() &&
          entry[1].is_string()) {
        node.attributes.emplace_back(entry[0].get<std::string>(),
                                     entry[1].get<std::string>());
      }
    }
  }
  return node;
}

Json EncodePageRequest(const PageRequest& request) {
  // "c" carries the document key on every request; "k" is set only for kinds listed in the table.
  Json json = {{"c", request.key}};
  for (const KindName& entry : kRequestKinds) {
    if (entry.kind == request.kind)
      json["k"] = entry.name;
  }
  switch (request.kind) {
    case PageRequest::Kind::kContinue:
      json["of"] = request.token;
      json["r"] = EncodePageOutcome(request.outcome);
      break;
    case PageRequest::Kind::kFunction:
      json["f"] = request.function_id;
      json["t"] = EncodeValue(request.self);
      json["a"] = EncodeValues(request.arguments);
      break;
    case PageRequest::Kind::kFocus:
      json["n"] =
          request.has_node ? EncodePageNode(request.node) : Json(nullptr);
      break;
    case PageRequest::Kind::kError:
      json["m"] = request.message;
      json["u"] = request.url;
      json["l"] = request.line;
      json["col"] = request.column;
      json["st"] = request.stack;
      break;
    case PageRequest::Kind::kQuery:
      // A query carries its text and persistence, then falls through to write the channel and id
      // it shares with a cancel.
      json["r"] = request.message;
      json["p"] = request.persistent;
      [[fallthrough]];
    case PageRequest::Kind::kCancelQuery:
      json["ch"] = request.channel;
      json["id"] = request.query_id;
      break;
    case PageRequest::Kind::kContext:
    case PageRequest::Kind::kUnknown:
      break;
  }
  return json;
}

// *out is written only at the end, so a false return leaves it unchanged. An unrecognized "k"
// still succeeds as kUnknown, and no further fields are read.
bool DecodePageRequest(const Json& json, PageRequest* out) {
  if (!json.is_object())
    return false;
  PageRequest request;
  std::string kind;
  if (!ReadString(json, "k", &kind) || !ReadString(json, "c", &request.key))
    return false;
  for (const KindName& entry : kRequestKinds) {
    if (kind == entry.name)
      request.kind = entry.kind;
  }
  switch (request.kind) {
    case PageRequest::Kind::kContinue:
      if (!ReadInteger(json, "of", &request.token))
        return false;
      // A continuation without a result gave undefined.
      request.outcome =
          DecodePageOutcome(Has(json, "r") ? json["r"] : Json(Json::object()));
      break;
    case PageRequest::Kind::kFunction: {
      if (!ReadInteger(json, "f", &request.function_id))
        return false;
      // Without "t", self stays undefined. An "a" that is present but not an array rejects the
      // request.
      if (Has(json, "t"))
        request.self = DecodeValue(json["t"], 0);
      auto arguments = json.find("a");
      if (arguments != json.end()) {
        if (!arguments->is_array())
          return false;
        request.arguments = DecodeValues(*arguments, 0);
      }
      break;
    }
    case PageRequest::Kind::kFocus: {
      auto node = json.find("n");
      // A null or non-object "n" means no element has the focus.
      request.has_node = node != json.end() && node->is_object();
      if (request.has_node)
        request.node = DecodePageNode(*node);
      break;
    }
    case PageRequest::Kind::kError:
      if (!ReadString(json, "m", &request.message) ||
          !ReadString(json, "u", &request.url) ||
          !ReadInteger(json, "l", &request.line) ||
          !ReadInteger(json, "col", &request.column) ||
          !ReadString(json, "st", &request.stack)) {
        return false;
      }
      break;
    case PageRequest::Kind::kQuery:
      // Besides reading as a string, "r" must exist according to Has; "ch" and "id" below are
      // checked the same way.
      if (!ReadString(json, "r", &request.message) || !Has(json, "r") ||
          !ReadBool(json, "p", &request.persistent)) {
        return false;
      }
      [[fallthrough]];
    case PageRequest::Kind::kCancelQuery:
      if (!ReadInteger(json, "ch", &request.channel) ||
          !ReadInteger(json, "id", &request.query_id) || !Has(json, "ch") ||
          !Has(json, "id")) {
        return false;
      }
      break;
    case PageRequest::Kind::kContext:
    case PageRequest::Kind::kUnknown:
      break;
  }
  *out = std::move(request);
  return true;
}

// Only fields that are set are written, so an answer with nothing set becomes {}. The token goes
// only with need, and an empty ops list is left out.
Json EncodePageAnswer(const PageAnswer& answer) {
  Json json = Json::object();
  if (answer.gone)
    json["gone"] = true;
  if (answer.threw)
    json["x"] = answer.exception;
  if (answer.has_value)
    json["v"] = EncodeValue(answer.value);
  if (answer.has_need) {
    json["need"] = EncodePageOps(answer.need);
    json["token"] = answer.token;
  }
  if (!answer.ops.empty())
    json["ops"] = EncodePageOps(answer.ops);
  return json;
}

bool DecodePageAnswer(const Json& json, PageAnswer* out) {
  if (!json.is_object())
    return false;
  PageAnswer answer;
  if (!ReadBool(json, "gone", &answer.gone) ||
      !ReadString(json, "x", &answer.exception) ||
      !ReadInteger(json, "token", &answer.token)) {
    return false;
  }
  // Which parts are present is decided by the keys: threw by "x", has_value by "v" and has_need by
  // "need".
  answer.threw = Has(json, "x");
  answer.has_value = Has(json, "v");
  if (answer.has_value)
    answer.value = DecodeValue(json["v"], 0);
  answer.has_need = Has(json, "need");
  // A need or ops list that contains any bad op rejects the whole answer.
  if (answer.has_need && !DecodePageOps(json["need"], &answer.need))
    return false;
  if (Has(json, "ops") && !DecodePageOps(json["ops"], &answer.ops))
    return false;
  *out = std::move(answer);
  return true;
}

bool ParsePageRequest(const std::string& text, PageRequest* out) {
  // With exceptions off, malformed text parses to a discarded value, which is not an object, so
  // the result is false.
  return DecodePageRequest(
      Json::parse(text, nullptr, /*allow_exceptions=*/false), out);
}

std::string PageAnswerText(const PageAnswer& answer) {
  // Text that is not UTF-8 reaches the page replaced, not as an exception.
  return EncodePageAnswer(answer).dump(-1, ' ', false,
                                       Json::error_handler_t::replace);
}

// The key and the ops are written as JSON literals, so strings come out quoted and escaped inside
// the script. For example, key "k" with no ops gives window.__kovrelNative("k", []).
std::string PageOpsExpression(const std::string& key, const PageOps& ops) {
  const auto dump = [](const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
  };
  return "window.__kovrelNative(" + dump(Json(key)) + ", " +
         dump(EncodePageOps(ops)) + ")";
}

PageOutcome ParsePageOutcome(const std::string& text) {
  // Unparsable text gives the discarded value, which decodes as gone.
  return DecodePageOutcome(
      Json::parse(text, nullptr, /*allow_exceptions=*/false));
}

std::string PageScriptSettings(bool report_exceptions) {
  // For example, true gives {"exceptions":true}.
  return Json{{"exceptions", report_exceptions}}.dump();
}

}  // namespace ipc
