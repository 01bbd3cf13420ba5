// A page's credential challenges: a request that keeps being refused is
// given up after a few tries, each request counts on its own, and what
// the page remembers of old requests goes once they have been quiet long.

#include "engine/network/auth_challenges.h"

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(AuthChallengesTest, ARequestRefusedOverAndOverGoesWithoutCredentials) {
  engine::AuthChallenges challenges(nullptr);
  struct Step {
    const char* request;
    unsigned long long at_ms;
    bool too_many;
  } steps[] = {
      {"r1", 1000, false},
      {"r1", 1100, false},
      {"r2", 1150, false},  // another request counts apart
      {"r1", 1200, false},
      {"r1", 1300, true},   // the fourth challenge of r1
      {"r1", 1400, false},  // counting starts again after giving up
      {"r2", 1500, false},
      {"r2", 1600, false},
      // Quiet for over a minute: r2 is taken for a finished request.
      {"r2", 70000, false},
      {"r2", 70100, false},
      {"r2", 70200, false},
      {"r2", 70300, true},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(challenges.TooManyTries(step.request, step.at_ms), step.too_many)
        << step.request << " at " << step.at_ms;
  }
}

}  // namespace
