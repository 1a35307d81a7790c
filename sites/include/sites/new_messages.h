#pragma once

// What is new on a number's page: the one rule the window's fresh codes,
// `sms-fetch code` and `sms-fetch watch --new-only` share.
//
// Messages are told apart by sender and content for the site and number.
// The time is left out: sites that show relative times ("3分钟前",
// "5 mins ago") rewrite it on every poll. Everything a page shows at the
// first answered fetch was already there; at every later fetch, each record
// not seen since the watch began is new, once, and a page that drops a
// message and later shows it again does not make it new.

#include <cstddef>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sites/results.h"
#include "text/types.h"

namespace sms {

class NewMessages {
 public:
  // Forgets everything: the next fetch is a first one.
  void restart();

  // The records of an answered fetch of number's page on site, in page order
  // (newest first). Returns the new ones, oldest first; none at the first
  // fetch, which takes every record as seen. A site or number other than the
  // last one's starts over.
  std::vector<Message> take(const std::string& site_id, const Text& phone_number,
                            const std::vector<Message>& records);

  // Whether a fetch has been taken since the start or the last restart.
  bool started() const { return started_; }

 private:
  using Seen = std::pair<Text, Text>;  // sender, content

  // Many pages' worth at the most records a page holds; the oldest go first.
  static constexpr std::size_t kRemembered = 16 * kMaxPageRecords;

  // True the first time key is seen.
  bool remember(const Message& message);

  bool started_ = false;
  std::string site_id_;
  Text phone_number_;
  std::set<Seen> seen_;
  std::deque<const Seen*> order_;
};

}  // namespace sms
