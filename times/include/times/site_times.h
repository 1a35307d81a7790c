#pragma once

// The times the sites write beside their messages, read into instants.
//
//   absolute   "2026-12-18 09:30:05", "2026/12/18 09:30", "2026-12-18T09:30:05+08:00",
//              "2026年12月18日 09:30", "12-18 09:30", "12/18 09:30", "12月18日 09:30",
//              "09:30", "09:30:05", "今天 09:30", "昨天 09:30", "前天 09:30"
//   relative   "刚刚", "5秒前", "3分钟前", "2小时前", "2个小时前", "半小时前", "4天前",
//              "just now", "5 seconds ago", "3 mins ago", "an hour ago", "2 days ago"
//   Unix       "1797557405" (seconds), "1797557405123" (milliseconds)
//
// An absolute time without an offset of its own is a wall-clock time in the
// site's time zone, seconds 0 when left out; the year, or the date, it leaves
// out is the one of the moment the page was read there, or the one before
// when that would put the time ahead of that moment by more than the clocks
// of two machines drift apart (kClockSkew). A relative time counts back from
// that moment.
//
// A time that does not read is unknown, never a guess: a field out of its
// range ("24:00", "02-30 10:00"), a wall time the zone's clocks skipped, a
// date alone, a full time (or a Unix one) further ahead than kClockSkew, a
// time more than a century before the moment of reading, a zone ICU does
// not know. Pure functions, safe on any thread; ICU's calendar
// is loaded at the first absolute time, and std::runtime_error, naming the
// library, is thrown when it cannot be.

#include <chrono>
#include <optional>
#include <string_view>

namespace sms {

// The time zone of a site whose definition names none: the sites are
// Chinese.
inline constexpr std::string_view kDefaultTimeZone = "Asia/Shanghai";

// How far ahead of the moment a page was read its times may be and still be
// taken as they are: the site's clock running fast.
inline constexpr std::chrono::minutes kClockSkew{10};

// Whether ICU's zone data knows the name: an IANA name ("Asia/Shanghai",
// "Europe/Berlin"), one of its aliases ("PRC"), or "UTC".
bool is_time_zone(std::string_view name);

// Where and when a page's times are read.
struct TimeReading {
  std::string_view zone = kDefaultTimeZone;
  std::chrono::system_clock::time_point read_at{};
};

// The instant a time stands for; text is UTF-8, spaces at its ends ignored.
std::optional<std::chrono::sys_seconds> read_site_time(std::string_view text,
                                                       const TimeReading& reading);

}  // namespace sms
