#pragma once

// sms-fetch run as a user runs it, with its settings folder (and so its site
// definitions) in a temporary folder of the test's.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sms_fetch_runs.h"
#include "support/child_process.h"
#include "support/temporary_folder.h"

namespace sms::test {

class SmsFetchWithUserFolder : public ::testing::Test {
 protected:
  ChildResult fetch(const std::vector<std::string>& args) const {
    std::vector<std::string> all{"XDG_CONFIG_HOME=" + folder_.path().string(), kSmsFetch};
    all.insert(all.end(), args.begin(), args.end());
    return run_child("/usr/bin/env", all);
  }

  // The user's definition of site id.
  void define(const std::string& id, const std::string& text) const {
    folder_.write("sms-receiver/sites/" + id + ".toml", text);
  }

  TemporaryFolder folder_;
};

}  // namespace sms::test
