// What the engine tests' executable does when the framework starts it as a
// renderer process: the page query channel, a few native functions for the
// script-value tests, and focus reports to the browser process.

#ifndef KOVREL_TESTS_ENGINETESTS_TEST_RENDERER_APP_H_
#define KOVREL_TESTS_ENGINETESTS_TEST_RENDERER_APP_H_

#include "include/cef_app.h"

namespace enginetest {

// Process message the renderer sends when the focused node's editability
// is reported: one bool, and the node's tag name (empty for none).
extern const char kFocusMessage[];

// Names of the query functions of the second, differently named channel.
extern const char kCustomQueryFunction[];
extern const char kCustomCancelFunction[];

CefRefPtr<CefApp> CreateTestRendererApp();

// Set to "application" while a browser is created to have its renderer run
// the application's renderer side instead.
extern const wchar_t kRendererKindVariable[];

}  // namespace enginetest

#endif  // KOVREL_TESTS_ENGINETESTS_TEST_RENDERER_APP_H_
