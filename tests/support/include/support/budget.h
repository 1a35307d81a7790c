#pragma once

// Network tests fail rather than hang: a call that overruns its budget is
// stopped through the token it was given, and reported.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stop_token>
#include <utility>

#include "web/http_request.h"

namespace sms::test {

inline constexpr std::chrono::seconds kNetworkBudget{30};

// call(std::stop_token) runs on a thread of its own.
template <typename Call>
auto within_budget(Call call, std::chrono::seconds budget = kNetworkBudget) {
  std::stop_source stop;
  auto result = std::async(std::launch::async, std::move(call), stop.get_token());
  if (result.wait_for(budget) != std::future_status::ready) {
    ADD_FAILURE() << "the call did not end within " << budget.count() << " s";
    stop.request_stop();
    result.wait();
  }
  return result.get();
}

}  // namespace sms::test
