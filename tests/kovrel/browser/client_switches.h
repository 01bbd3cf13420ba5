#ifndef KOVREL_BROWSER_CLIENT_SWITCHES_H_
#define KOVREL_BROWSER_CLIENT_SWITCHES_H_

// Command-line switches read by the browser client and its query handlers.
namespace client {
namespace switches {

// The first window's URL.
extern const char kUrl[];
// New browsers never change the mouse cursor.
extern const char kMouseCursorChangeDisabled[];
// Every browser sees the network as offline.
extern const char kOffline[];
// New browsers do not take the focus before their first load finishes.
extern const char kNoActivate[];
// Display name of the client certificate to offer; empty offers none.
extern const char kSslClientCertificate[];
// A file whose first line is a user name and whose second line is a
// password, given to proxies and to the authentication test host. Kept in a
// file so that the password never shows in process listings or logs.
extern const char kAuthCredentialsFile[];
// Address the popup command opens; an external web page by default.
extern const char kPopupUrl[];
// Host name (no scheme or port) whose authentication requests get the
// credentials above.
extern const char kAuthTestHost[];
// Responses whose URL begins with this text go through a pass-through
// response filter.
extern const char kFilterUrl[];

}  // namespace switches
}  // namespace client

#endif  // KOVREL_BROWSER_CLIENT_SWITCHES_H_
