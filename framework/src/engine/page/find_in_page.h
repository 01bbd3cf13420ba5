// Find in page: the page's own find (which selects and scrolls to the
// match) driven from the browser process, with the count of matches and the
// active match's place reported to the client's find handler.

#ifndef KOVREL_FRAMEWORK_ENGINE_FIND_IN_PAGE_H_
#define KOVREL_FRAMEWORK_ENGINE_FIND_IN_PAGE_H_

#include <string>

namespace engine {

class BrowserImpl;

namespace find_in_page {

// The expression that finds |text| once more and answers
// {count, active, rect: [x, y, width, height]}.
std::string FindExpression(const std::string& text,
                           bool forward,
                           bool match_case,
                           bool find_next);
std::string StopExpression(bool clear_selection);

}  // namespace find_in_page
}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_FIND_IN_PAGE_H_
