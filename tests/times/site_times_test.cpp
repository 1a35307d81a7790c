// The times sites write, read into instants: a table of real-shaped times,
// traps included, each read at a known moment. The expected instants are
// worked out by hand, as wall-clock times in Shanghai (UTC+8 all year since
// 1991), or in UTC for the zones whose clocks change.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "support/case_name.h"
#include "times/site_times.h"

namespace sms {
namespace {

using std::chrono::sys_seconds;

// "YYYY-MM-DD HH:MM:SS" as a wall-clock time at offset_hours from UTC.
sys_seconds wall(const char* text, int offset_hours = 8) {
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  if (std::sscanf(text, "%d-%u-%u %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6) {
    ADD_FAILURE() << "not a wall time: " << text;
  }
  using namespace std::chrono;
  return sys_seconds{sys_days{std::chrono::year{year} / month / day}} + hours{hour - offset_hours} +
         minutes{minute} + seconds{second};
}

std::string shown(const std::optional<sys_seconds>& instant) {
  if (!instant) {
    return "unknown";
  }
  const auto utc = std::chrono::floor<std::chrono::days>(*instant);
  const std::chrono::year_month_day date{utc};
  const std::chrono::hh_mm_ss clock{*instant - utc};
  char text[64];
  std::snprintf(
      text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:%02ld UTC", static_cast<int>(date.year()),
      unsigned(date.month()), unsigned(date.day()), static_cast<long>(clock.hours().count()),
      static_cast<long>(clock.minutes().count()), static_cast<long>(clock.seconds().count()));
  return text;
}

constexpr const char* kUnknown = nullptr;
// The moment most rows are read at: Friday 2026-12-18, 09:30:05 in Shanghai.
constexpr const char* kMorning = "2026-12-18 09:30:05";

struct TimeCase {
  std::string name;
  const char* text;
  const char* expected;            // Shanghai wall time (or UTC, see utc), kUnknown for none
  const char* read_at = kMorning;  // Shanghai wall time
  std::string zone = std::string(kDefaultTimeZone);
  bool utc = false;  // expected is a UTC wall time
};

class SiteTimes : public ::testing::TestWithParam<TimeCase> {};

TEST_P(SiteTimes, ReadIntoTheirInstant) {
  const TimeCase& row = GetParam();
  const std::optional<sys_seconds> read =
      read_site_time(row.text, {.zone = row.zone, .read_at = wall(row.read_at)});
  const std::optional<sys_seconds> expected =
      row.expected == kUnknown ? std::nullopt : std::optional(wall(row.expected, row.utc ? 0 : 8));
  EXPECT_EQ(shown(read), shown(expected))
      << "\"" << row.text << "\" read at " << row.read_at << " in " << row.zone;
}

INSTANTIATE_TEST_SUITE_P(
    Absolute, SiteTimes,
    ::testing::Values(
        TimeCase{"FullWithSeconds", "2026-12-18 09:30:05", "2026-12-18 09:30:05"},
        TimeCase{"SlashesWithoutSeconds", "2026/12/18 09:30", "2026-12-18 09:30:00"},
        TimeCase{"DotsAndAOneDigitHour", "2026.12.18 8:05:59", "2026-12-18 08:05:59"},
        TimeCase{"OneDigitMonthAndDay", "2026-1-5 10:00", "2026-01-05 10:00:00"},
        TimeCase{"SpacesAround", "  2026-12-18 09:00  ", "2026-12-18 09:00:00"},
        TimeCase{"TAndZ", "2026-12-18T01:30:05Z", "2026-12-18 09:30:05"},
        TimeCase{"ItsOwnOffset", "2026-12-18T03:30:05+02:00", "2026-12-18 09:30:05"},
        TimeCase{"OffsetWithoutColon", "2026-12-18 09:30:05 +0800", "2026-12-18 09:30:05"},
        TimeCase{"FractionOfASecond", "2026-12-18 09:30:04.250", "2026-12-18 09:30:04"},
        TimeCase{"ChineseDate", "2026年12月18日 09:30", "2026-12-18 09:30:00"},
        TimeCase{"ChineseDateRunIntoItsTime", "2026年12月18日09:30", "2026-12-18 09:30:00"},
        TimeCase{"LastYear", "2025-12-31 23:59:59", "2025-12-31 23:59:59"},
        TimeCase{"MonthAndDay", "12-18 09:30", "2026-12-18 09:30:00"},
        TimeCase{"MonthAndDayWithSlash", "12/17 23:59:59", "2026-12-17 23:59:59"},
        TimeCase{"ChineseMonthAndDay", "12月18日 08:15", "2026-12-18 08:15:00"},
        TimeCase{"TimeAlone", "09:30", "2026-12-18 09:30:00"},
        TimeCase{"TimeAloneWithSeconds", "00:00:01", "2026-12-18 00:00:01"},
        TimeCase{"Today", "今天 08:00", "2026-12-18 08:00:00"},
        TimeCase{"Yesterday", "昨天 23:10", "2026-12-17 23:10:00"},
        TimeCase{"DayBeforeYesterday", "前天 00:00", "2026-12-16 00:00:00"},
        TimeCase{"UtcZone", "2026-12-18 01:30:05", "2026-12-18 01:30:05", kMorning, "UTC", true},
        TimeCase{"AnAlias", "2026-12-18 09:30:05", "2026-12-18 09:30:05", kMorning, "PRC"}),
    test::CaseName());

INSTANTIATE_TEST_SUITE_P(
    Relative, SiteTimes,
    ::testing::Values(TimeCase{"JustNowChinese", "刚刚", kMorning},
                      TimeCase{"JustNowEnglish", "Just now", kMorning},
                      TimeCase{"Seconds", "5秒前", "2026-12-18 09:30:00"},
                      TimeCase{"SecondsSpoken", "5秒钟前", "2026-12-18 09:30:00"},
                      TimeCase{"Minutes", "3分钟前", "2026-12-18 09:27:05"},
                      TimeCase{"MinutesWithASpace", "3 分钟前", "2026-12-18 09:27:05"},
                      TimeCase{"MinutesShort", "10分前", "2026-12-18 09:20:05"},
                      TimeCase{"Hours", "2小时前", "2026-12-18 07:30:05"},
                      TimeCase{"HoursCounted", "2个小时前", "2026-12-18 07:30:05"},
                      TimeCase{"HalfAnHour", "半小时前", "2026-12-18 09:00:05"},
                      TimeCase{"Days", "4天前", "2026-12-14 09:30:05"},
                      TimeCase{"EnglishSeconds", "5 seconds ago", "2026-12-18 09:30:00"},
                      TimeCase{"EnglishOneSecond", "1 second ago", "2026-12-18 09:30:04"},
                      TimeCase{"EnglishMins", "3 mins ago", "2026-12-18 09:27:05"},
                      TimeCase{"EnglishMinutesInCapitals", "3 Minutes Ago", "2026-12-18 09:27:05"},
                      TimeCase{"EnglishAnHour", "an hour ago", "2026-12-18 08:30:05"},
                      TimeCase{"EnglishHrs", "2 hrs ago", "2026-12-18 07:30:05"},
                      TimeCase{"EnglishADay", "a day ago", "2026-12-17 09:30:05"},
                      TimeCase{"EnglishDays", "2 days ago", "2026-12-16 09:30:05"},
                      TimeCase{"RelativeNeedsNoZone", "3分钟前", "2026-12-18 09:27:05", kMorning,
                               "Mars/Olympus"}),
    test::CaseName());

INSTANTIATE_TEST_SUITE_P(Unix, SiteTimes,
                         ::testing::Values(TimeCase{"Seconds", "1797557405", "2026-12-18 09:30:05"},
                                           TimeCase{"Milliseconds", "1797557400999",
                                                    "2026-12-18 09:30:00"},
                                           TimeCase{"NineDigits", "179755740", kUnknown},
                                           TimeCase{"ElevenDigits", "17975574050", kUnknown},
                                           TimeCase{"AnHourAhead", "1797561005", kUnknown}),
                         test::CaseName());

INSTANTIATE_TEST_SUITE_P(
    Traps, SiteTimes,
    ::testing::Values(
        // A site whose clock runs a few minutes fast.
        TimeCase{"FullAFewMinutesAhead", "2026-12-18 09:35:00", "2026-12-18 09:35:00"},
        TimeCase{"TimeAloneAFewMinutesAhead", "09:35", "2026-12-18 09:35:00"},
        TimeCase{"FullFarAhead", "2026-12-18 09:45:00", kUnknown},
        TimeCase{"ElsewhereFarAheadIsAnotherZone", "2026-12-18T09:30:05Z", kUnknown},
        TimeCase{"TimeAloneFarAheadIsYesterdays", "09:45", "2026-12-17 09:45:00"},
        TimeCase{"TodayFarAhead", "今天 10:00", kUnknown},
        // Fields that name no time are not rolled over.
        TimeCase{"Midnight24", "24:00", kUnknown},
        TimeCase{"Midnight24WithADate", "12-18 24:00", kUnknown},
        TimeCase{"Minute60", "23:60", kUnknown}, TimeCase{"Second60", "09:30:60", kUnknown},
        TimeCase{"February30", "02-30 10:00", kUnknown},
        TimeCase{"February29OfAPlainYear", "2026-02-29 10:00", kUnknown},
        TimeCase{"February29WhenThisYearHasNone", "02-29 10:00", kUnknown, "2029-03-01 08:00:00"},
        TimeCase{"February29OfALeapYear", "02-29 10:00", "2028-02-29 10:00:00",
                 "2028-03-01 08:00:00"},
        TimeCase{"Month13", "2026-13-01 10:00", kUnknown},
        TimeCase{"AYearOfLongAgo", "1118/9/8 9:30 Z", kUnknown},
        TimeCase{"ACenturyOfDaysAgo", "40000天前", kUnknown},
        TimeCase{"Day0", "12-00 10:00", kUnknown},
        // Just after midnight: a time alone later than now was yesterday's.
        TimeCase{"AfterMidnightLateTime", "23:58", "2026-12-17 23:58:00", "2026-12-18 00:03:00"},
        TimeCase{"AfterMidnightEarlyTime", "00:01", "2026-12-18 00:01:00", "2026-12-18 00:03:00"},
        TimeCase{"AfterMidnightAFewMinutesAhead", "00:10", "2026-12-18 00:10:00",
                 "2026-12-18 00:03:00"},
        TimeCase{"AfterMidnightMorning", "09:30", "2026-12-17 09:30:00", "2026-12-18 00:03:00"},
        // A day without a year, ahead of today, was last year's.
        TimeCase{"NewYearsEveReadOnNewYearsDay", "12-31 23:59", "2026-12-31 23:59:00",
                 "2027-01-01 00:05:00"},
        TimeCase{"NewYearsDayAFewMinutesAhead", "01-01 00:10", "2027-01-01 00:10:00",
                 "2027-01-01 00:05:00"},
        TimeCase{"DecemberReadInJanuary", "12-18 09:30", "2026-12-18 09:30:00",
                 "2027-01-10 12:00:00"},
        // What is not a time.
        TimeCase{"Empty", "", kUnknown}, TimeCase{"Blank", "   ", kUnknown},
        TimeCase{"Dash", "-", kUnknown}, TimeCase{"Words", "未知", kUnknown},
        TimeCase{"DateAlone", "2026-12-18", kUnknown}, TimeCase{"DayWordAlone", "昨天", kUnknown},
        TimeCase{"MinutesWithoutAgo", "3分钟", kUnknown},
        TimeCase{"EnglishWithoutAgo", "3 minutes", kUnknown},
        TimeCase{"InTheFuture", "in 3 minutes", kUnknown},
        TimeCase{"AFraction", "1.5小时前", kUnknown},
        TimeCase{"TrailingWords", "09:30 左右", kUnknown},
        TimeCase{"AnUnknownZone", "2026-12-18 09:30:05", kUnknown, kMorning, "Mars/Olympus"},
        // Clocks that change: a wall time skipped, one passed twice.
        TimeCase{"SkippedInSpring", "2026-03-29 02:30", kUnknown, kMorning, "Europe/Berlin"},
        TimeCase{"BeforeTheSpringChange", "2026-03-29 01:30", "2026-03-29 00:30:00", kMorning,
                 "Europe/Berlin", true},
        TimeCase{"AfterTheSpringChange", "2026-03-29 03:30", "2026-03-29 01:30:00", kMorning,
                 "Europe/Berlin", true},
        TimeCase{"PassedTwiceInAutumn", "2026-10-25 02:30", kUnknown, kMorning, "Europe/Berlin"},
        TimeCase{"AfterTheAutumnChange", "2026-10-25 03:30", "2026-10-25 02:30:00", kMorning,
                 "Europe/Berlin", true}),
    test::CaseName());

TEST(TimeZones, KnownByTheirNamesAndAliases) {
  EXPECT_TRUE(is_time_zone("Asia/Shanghai"));
  EXPECT_TRUE(is_time_zone("Europe/Berlin"));
  EXPECT_TRUE(is_time_zone("PRC"));
  EXPECT_TRUE(is_time_zone("UTC"));
  EXPECT_FALSE(is_time_zone("Asia/Shangai"));
  EXPECT_FALSE(is_time_zone("Mars/Olympus"));
  EXPECT_FALSE(is_time_zone(""));
  EXPECT_FALSE(is_time_zone("Asia/上海"));
}

}  // namespace
}  // namespace sms
