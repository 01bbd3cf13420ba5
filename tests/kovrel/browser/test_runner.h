#ifndef KOVREL_BROWSER_TEST_RUNNER_H_
#define KOVREL_BROWSER_TEST_RUNNER_H_

namespace client {
namespace test_runner {

// Registers the handler factory of the content scheme. Call once in the
// browser process after the framework is initialised and before the first
// window is created.
void RegisterSchemes();

}  // namespace test_runner
}  // namespace client

#endif  // KOVREL_BROWSER_TEST_RUNNER_H_
