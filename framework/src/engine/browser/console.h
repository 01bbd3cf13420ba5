// The page's console messages and uncaught exceptions, handed to the
// client's display handler or else to the log.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_CONSOLE_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_CONSOLE_H_

#include <string>

#include "engine/browser/page_host.h"

namespace engine {

class Console : public PageFeature {
 public:
  explicit Console(PageHost* host) : host_(host) {}

  // PageFeature:
  void Subscribe(cdp::Session& session) override;

 private:
  void Report(const std::string& type,
              const std::string& message,
              const std::string& engine_source,
              int line);

  PageHost* const host_;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_CONSOLE_H_
