#ifndef KOVREL_BROWSER_TEST_PAGES_H_
#define KOVREL_BROWSER_TEST_PAGES_H_

#include <string>

#include "include/wrapper/cef_resource_manager.h"

namespace client {
namespace test_pages {

// The page |name| ("binding.html") of the diagnostic pages that the test
// origin and the test server show; false when there is none. The index is
// "index.html".
bool GetTestPage(const std::string& name, std::string* data);

// Serves the diagnostic pages under |origin| ("http://tests/"), the index
// for the origin itself; other URLs go on to the next provider. Runs on the
// IO thread like every provider.
CefResourceManager::Provider* CreateTestPageProvider(const std::string& origin);

}  // namespace test_pages
}  // namespace client

#endif  // KOVREL_BROWSER_TEST_PAGES_H_
