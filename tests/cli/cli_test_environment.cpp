// sms-fetch reads the user's settings file. Its tests point the settings
// folder at one that does not exist, so that a developer's own file changes
// nothing; set before any test starts a thread.

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

class NoUserSettings : public ::testing::Environment {
 public:
  void SetUp() override { ::setenv("XDG_CONFIG_HOME", SMS_TEST_NO_SETTINGS_HOME, 1); }
};

[[maybe_unused]] const auto* const kNoUserSettings =
    ::testing::AddGlobalTestEnvironment(new NoUserSettings);

}  // namespace
