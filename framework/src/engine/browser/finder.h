// Find in page for one browser: each search's count of matches and active
// match go to the client's find handler.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_FINDER_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_FINDER_H_

#include <string>

#include "engine/browser/page_host.h"

namespace engine {

class Finder {
 public:
  explicit Finder(PageHost* host) : host_(host) {}

  void Find(int identifier,
            const std::string& text,
            bool forward,
            bool match_case,
            bool find_next);
  void Stop(bool clear_selection);

 private:
  PageHost* const host_;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_FINDER_H_
