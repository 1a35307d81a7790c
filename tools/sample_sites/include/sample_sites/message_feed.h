#pragma once

// What the sample sites publish: the numbers of each interface and the
// messages every number has received so far.
//
// Nothing is stored as time goes by. Every message is a pure function of the
// feed's seed, the number and the message's place in the number's schedule,
// so any thread may ask at any moment without a lock, and a page asked for
// twice in a row shows the same messages.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sms::sample {

inline constexpr int kSiteCount = 4;
// Interface 4 spreads its numbers over this many index pages.
inline constexpr int kIndexPageCount = 10;

// One received text message; every text is UTF-8.
struct SampleMessage {
  std::string sender;
  std::string content;
  std::string time;  // "2024-05-01 08:30:05", Beijing time
  // The verification code inside content as a reader should take it: ASCII,
  // without separator or prefix ("731 508" gives "731508"); empty when the
  // message holds no code.
  std::string code;
  // Grows by one with every message the number receives.
  std::int64_t serial = 0;
};

class MessageFeed {
 public:
  using Clock = std::chrono::steady_clock;

  // A new message reaches every number once per interval, each number at its
  // own phase; an interval of zero or less means the numbers only hold the
  // messages they had at the start.
  MessageFeed(std::uint64_t seed, std::chrono::milliseconds interval);

  // The 11-digit numbers of interface 1..4 in page order. Interface 4 has
  // kIndexPageCount pages of numbers_per_index_page() numbers each.
  const std::vector<std::string>& numbers(int interface_number) const;
  static int numbers_per_index_page();

  bool has_number(int interface_number, const std::string& number) const;

  // How many kinds of message the numbers receive, each from a sender of its
  // own.
  static std::size_t sender_count();

  // The messages the number holds at `now`, newest first, at most `limit`.
  // Unknown numbers hold none.
  std::vector<SampleMessage> messages(int interface_number, const std::string& number,
                                      std::size_t limit, Clock::time_point now) const;
  std::vector<SampleMessage> messages(int interface_number, const std::string& number,
                                      std::size_t limit) const {
    return messages(interface_number, number, limit, Clock::now());
  }

 private:
  SampleMessage message_at(const std::string& number, std::int64_t index,
                           Clock::time_point arrival) const;
  Clock::duration phase_of(const std::string& number) const;

  std::uint64_t seed_;
  std::chrono::milliseconds interval_;
  Clock::time_point start_;
  std::chrono::system_clock::time_point start_wall_;
  std::vector<std::vector<std::string>> numbers_;
};

}  // namespace sms::sample
