#pragma once

// Ending the exchanges in flight when the program closes.
//
// Every exchange registers its multi handle for as long as it runs.
// cancel_http_requests() wakes each registered handle (curl_multi_wakeup), so
// a transfer waiting in curl_multi_poll returns at once, sees that it has been
// cancelled and ends.

#include <curl/curl.h>

#include <cstdint>

namespace sms::detail {

class InFlightExchange {
 public:
  explicit InFlightExchange(CURLM* multi);
  ~InFlightExchange();
  InFlightExchange(const InFlightExchange&) = delete;
  InFlightExchange& operator=(const InFlightExchange&) = delete;

  // True when cancel_http_requests() ran since this exchange registered, or
  // requests were not allowed when it did.
  bool cancelled() const;

 private:
  CURLM* multi_;
  std::uint64_t cancellations_at_start_;
  bool refused_;
};

}  // namespace sms::detail
