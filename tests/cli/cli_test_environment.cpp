// sms-fetch reads the user's settings file and keeps a history of what it
// reads. Its tests point the settings folder at one that does not exist, so
// that a developer's own file changes nothing, and the history at a folder
// of this test process's own, removed at its end, so that no test ever
// writes the developer's history; set before any test starts a thread.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "support/temporary_folder.h"

namespace {

class NoUserSettings : public ::testing::Environment {
 public:
  void SetUp() override {
    ::setenv("XDG_CONFIG_HOME", SMS_TEST_NO_SETTINGS_HOME, 1);
    data_home_ = std::make_unique<sms::test::TemporaryFolder>();
    ::setenv("XDG_DATA_HOME", data_home_->path().c_str(), 1);
  }
  void TearDown() override { data_home_.reset(); }

 private:
  std::unique_ptr<sms::test::TemporaryFolder> data_home_;
};

[[maybe_unused]] const auto* const kNoUserSettings =
    ::testing::AddGlobalTestEnvironment(new NoUserSettings);

}  // namespace
