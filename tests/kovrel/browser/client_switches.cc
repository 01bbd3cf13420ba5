/*
 * Defines the switch names declared in the header, each spelled without leading dashes. These
 * definitions provide the storage for the extern declarations.
 */
#include "tests/kovrel/browser/client_switches.h"

namespace client {
namespace switches {

const char kUrl[] = "url";
const char kMouseCursorChangeDisabled[] = "mouse-cursor-change-disabled";
const char kOffline[] = "offline";
const char kNoActivate[] = "no-activate";
const char kSslClientCertificate[] = "ssl-client-certificate";
const char kAuthCredentialsFile[] = "auth-credentials-file";
const char kAuthTestHost[] = "auth-test-host";
const char kPopupUrl[] = "popup-url";
const char kFilterUrl[] = "filter-url";

}  // namespace switches
}  // namespace client
