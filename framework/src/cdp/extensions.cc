/*
 * Encodes loading and removing unpacked extensions; a load answer without an id decodes as a
 * failure.
 */
#include "cdp/extensions.h"

namespace cdp {
namespace extensions {

Json ToJson(const LoadUnpacked& command) {
  return {{"path", command.path}};
}

Json ToJson(const Uninstall& command) {
  return {{"id", command.id}};
}

bool FromJson(const Json& json, LoadUnpackedResult* result) {
  result->id = StringOf(json, "id");
  return !result->id.empty();
}

}  // namespace extensions
}  // namespace cdp
