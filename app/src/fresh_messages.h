#pragma once

// Which polled messages are new since polling started. The first message a
// number's page shows is the one that was already there; every later one that
// differs from all seen since is fresh, once. Window's thread only.

#include <deque>
#include <set>
#include <utility>

#include "sites/results.h"
#include "text/types.h"

namespace sms {

class FreshMessages {
 public:
  // Polling starts (again): nothing has been seen.
  void restart();

  // The message a poll of number on interface found. True the first time a
  // message other than the one already there is seen; a different number or
  // interface starts over, its first message being the one already there.
  bool is_fresh(int interface_number, const Text& phone_number, const Message& message);

 private:
  // Sender and content: a site that shows the time as "3 minutes ago" must not
  // make an old message new again.
  using Seen = std::pair<Text, Text>;

  // More than a day of messages at one every few seconds; the oldest go first.
  static constexpr std::size_t kRemembered = 4096;

  bool started_ = false;
  int interface_number_ = 0;
  Text phone_number_;
  std::set<Seen> seen_;
  std::deque<Seen> order_;
};

}  // namespace sms
