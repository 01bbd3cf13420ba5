/*
 * Converts framework values to tagged JSON arrays and back: each value becomes [tag] or [tag,
 * payload], where "b", "i", "d" and "s" carry the plain JSON value, "x" carries base64 bytes, "o"
 * a list of [key, value] pairs and "a" a list of values. Lists, dictionaries and values recurse
 * into each other with a depth counter that each container level raises by one. Decoding threads a
 * single ok flag through the whole tree, and the public entry points throw away the result when
 * any node cleared it.
 */
#include "ipc/value_codec.h"

#include "devtools/base64.h"

namespace ipc {

using Json = nlohmann::json;

namespace {

// Past this depth, encoding writes a container as an empty array and decoding fails. For example,
// a list inside a message's arguments is encoded at depth 1.
constexpr int kMaxDepth = 64;

// Declared ahead because values, lists and dictionaries recurse into one another.
Json EncodeValue(CefRefPtr<CefValue> value, int depth);

Json EncodeList(CefRefPtr<CefListValue> list, int depth) {
  Json out = Json::array();
  if (!list || depth > kMaxDepth)
    return out;
  for (size_t i = 0; i < list->GetSize(); ++i)
    out.push_back(EncodeValue(list->GetValue(i), depth + 1));
  return out;
}

// A dictionary goes as an array of [key, value] pairs in GetKeys order, the shape DecodeDict
// requires.
Json EncodeDict(CefRefPtr<CefDictionaryValue> dict, int depth) {
  Json out = Json::array();
  if (!dict || depth > kMaxDepth)
    return out;
  CefDictionaryValue::KeyList keys;
  dict->GetKeys(keys);
  for (const CefString& key : keys)
    out.push_back({key.ToString(), EncodeValue(dict->GetValue(key), depth + 1)});
  return out;
}

Json EncodeValue(CefRefPtr<CefValue> value, int depth) {
  // A missing value, a null value and any type not handled below are all written as ["n"], so they
  // come back as null.
  if (!value)
    return Json::array({"n"});
  switch (value->GetType()) {
    case VTYPE_BOOL:
      return {"b", value->GetBool()};
    case VTYPE_INT:
      return {"i", value->GetInt()};
    case VTYPE_DOUBLE:
      return {"d", value->GetDouble()};
    case VTYPE_STRING:
      return {"s", value->GetString().ToString()};
    case VTYPE_BINARY: {
      CefRefPtr<CefBinaryValue> binary = value->GetBinary();
      // A null or empty binary gives an empty string, and GetData is then skipped so that
      // &bytes[0] is never written. Three bytes become four base64 characters.
      std::string bytes(binary ? binary->GetSize() : 0, '\0');
      if (!bytes.empty())
        binary->GetData(&bytes[0], bytes.size(), 0);
      return {"x", devtools::Base64Encode(bytes)};
    }
    case VTYPE_DICTIONARY:
      return {"o", EncodeDict(value->GetDictionary(), depth)};
    case VTYPE_LIST:
      return {"a", EncodeList(value->GetList(), depth)};
    default:
      return Json::array({"n"});
  }
}

CefRefPtr<CefValue> DecodeValue(const Json& json, int depth, bool* ok);

CefRefPtr<CefListValue> DecodeList(const Json& json, int depth, bool* ok) {
  CefRefPtr<CefListValue> list = CefListValue::Create();
  // The list is returned even on failure, so callers must go by ok. The loop stops at the first
  // bad element.
  if (!json.is_array() || depth > kMaxDepth) {
    *ok = false;
    return list;
  }
  for (size_t i = 0; i < json.size() && *ok; ++i)
    list->SetValue(i, DecodeValue(json[i], depth + 1, ok));
  return list;
}

CefRefPtr<CefDictionaryValue> DecodeDict(const Json& json,
                                         int depth,
                                         bool* ok) {
  CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
  if (!json.is_array() || depth > kMaxDepth) {
    *ok = false;
    return dict;
  }
  for (const Json& entry : json) {
    // Every entry must be exactly [string key, value]. A key that repeats keeps its last value.
    if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string()) {
      *ok = false;
      return dict;
    }
    dict->SetValue(entry[0].get<std::string>(),
                   DecodeValue(entry[1], depth + 1, ok));
  }
  return dict;
}

CefRefPtr<CefValue> DecodeValue(const Json& json, int depth, bool* ok) {
  CefRefPtr<CefValue> value = CefValue::Create();
  if (!json.is_array() || json.empty() || !json[0].is_string()) {
    *ok = false;
    return value;
  }
  const std::string type = json[0].get<std::string>();
  // Only "n" may come without a payload. Every other tag needs exactly two elements, or it falls
  // through to failure.
  const bool has = json.size() == 2;
  if (type == "n") {
    value->SetNull();
  } else if (type == "b" && has && json[1].is_boolean()) {
    value->SetBool(json[1].get<bool>());
  } else if (type == "i" && has && json[1].is_number_integer()) {
    value->SetInt(json[1].get<int>());
  } else if (type == "d" && has && json[1].is_number()) {
    // Integer payloads pass here too, so ["d", 3] decodes as the double 3.0.
    value->SetDouble(json[1].get<double>());
  } else if (type == "s" && has && json[1].is_string()) {
    value->SetString(json[1].get<std::string>());
  } else if (type == "x" && has && json[1].is_string()) {
    std::string bytes;
    if (!devtools::Base64Decode(json[1].get<std::string>(), &bytes)) {
      *ok = false;
    } else {
      value->SetBinary(CefBinaryValue::Create(bytes.data(), bytes.size()));
    }
  } else if (type == "o" && has) {
    // The same depth is passed on; the container helper adds one for its children.
    value->SetDictionary(DecodeDict(json[1], depth, ok));
  } else if (type == "a" && has) {
    value->SetList(DecodeList(json[1], depth, ok));
  } else {
    *ok = false;
  }
  return value;
}

}  // namespace

// The message must not be null. The outer braces build a JSON object, while every encoded value is
// an array.
Json EncodeMessage(CefRefPtr<CefProcessMessage> message) {
  return {{"name", message->GetName().ToString()},
          {"args", EncodeList(message->GetArgumentList(), 0)}};
}

CefRefPtr<CefProcessMessage> DecodeMessage(const Json& json) {
  if (!json.is_object())
    return nullptr;
  auto name = json.find("name");
  auto args = json.find("args");
  if (name == json.end() || !name->is_string() || args == json.end())
    return nullptr;
  CefRefPtr<CefProcessMessage> message =
      CefProcessMessage::Create(name->get<std::string>());
  bool ok = true;
  // The decoded values are copied into the argument list that the new message already owns, one
  // index at a time.
  CefRefPtr<CefListValue> list = DecodeList(*args, 0, &ok);
  if (!ok)
    return nullptr;
  CefRefPtr<CefListValue> target = message->GetArgumentList();
  for (size_t i = 0; i < list->GetSize(); ++i)
    target->SetValue(i, list->GetValue(i));
  return message;
}

Json EncodeDictionary(CefRefPtr<CefDictionaryValue> dictionary) {
  return EncodeDict(dictionary, 0);
}

// Null when any node is malformed or too deep.
CefRefPtr<CefDictionaryValue> DecodeDictionary(const Json& json) {
  bool ok = true;
  CefRefPtr<CefDictionaryValue> dict = DecodeDict(json, 0, &ok);
  return ok ? dict : nullptr;
}

}  // namespace ipc
