#pragma once

// Names each row of a table of cases after its "name" member.

#include <gtest/gtest.h>

#include <string>

namespace sms::test {

struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& row) const {
    return row.param.name;
  }
};

}  // namespace sms::test
