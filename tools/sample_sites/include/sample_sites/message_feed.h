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
#include <utility>
#include <vector>

namespace sms::sample {

inline constexpr int kSiteCount = 4;
// Interface 4 spreads its numbers over this many index pages.
inline constexpr int kIndexPageCount = 10;

// One received text message; every text is UTF-8.
struct SampleMessage {
  std::string sender;
  std::string content;
  // "2024-05-01 08:30:05", Beijing time; for a feed of varied numbers, in
  // the form the number's page writes its times in (see MessageFeed).
  std::string time;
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
  //
  // numbers_per_site 0 gives each site its usual few numbers. Any other
  // count gives each site that many, and varied ones, as a scan finds them
  // in the wild: about half receive messages as above, the others went
  // quiet hours or days before the start, or never received any; and each
  // number's page writes its times in a form of its own (full, without
  // seconds, without the year, the time alone for today, "3分钟前",
  // "3 mins ago", Unix seconds or milliseconds).
  MessageFeed(std::uint64_t seed, std::chrono::milliseconds interval, int numbers_per_site = 0);

  // The 11-digit numbers of interface 1..4 in page order. Interface 4
  // spreads its over kIndexPageCount pages (index_page).
  const std::vector<std::string>& numbers(int interface_number) const;
  // The numbers of interface 4's index page 1..kIndexPageCount: from the
  // first to one past the last, as places in numbers(4).
  std::pair<std::size_t, std::size_t> index_page(int page_number) const;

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
  // How a varied number behaves.
  struct Profile {
    bool empty = false;                 // it never received a message
    std::chrono::seconds quiet_for{0};  // none came this long before the start
    int time_form = 0;                  // how its page writes times
  };
  Profile profile_of(const std::string& number) const;
  SampleMessage message_at(const std::string& number, std::int64_t index, Clock::time_point arrival,
                           Clock::time_point now, int time_form) const;
  Clock::duration phase_of(const std::string& number) const;

  std::uint64_t seed_;
  bool varied_ = false;
  std::chrono::milliseconds interval_;
  Clock::time_point start_;
  std::chrono::system_clock::time_point start_wall_;
  std::vector<std::vector<std::string>> numbers_;
};

}  // namespace sms::sample
