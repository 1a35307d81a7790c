#pragma once

// Network tests fail rather than hang: a call that overruns its budget is
// ended with cancel_http_requests() and reported.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <utility>

#include "web/http_request.h"

namespace sms::test {

inline constexpr std::chrono::seconds kNetworkBudget{30};

template <typename Call>
auto within_budget(Call call, std::chrono::seconds budget = kNetworkBudget) {
  auto result = std::async(std::launch::async, std::move(call));
  if (result.wait_for(budget) != std::future_status::ready) {
    ADD_FAILURE() << "the call did not end within " << budget.count() << " s";
    cancel_http_requests();
    result.wait();
    allow_http_requests();
  }
  return result.get();
}

}  // namespace sms::test
