#include "times/site_times.h"

#include <array>
#include <cstdint>

#include "zone_calendar.h"

namespace sms {
namespace {

using detail::CivilDate;
using detail::CivilTime;
using detail::ZoneCalendar;
using std::chrono::sys_seconds;

// Far beyond any age a number's page shows, and within what every sum below
// holds.
constexpr long long kLongestAgo = 100LL * 366 * 24 * 3600;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Reads a text from left to right.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : rest_(text) {}

  bool done() const { return rest_.empty(); }

  // Takes word when the text goes on with it (ASCII letters in any case).
  bool take(std::string_view word) {
    if (rest_.size() < word.size()) {
      return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (lower(rest_[i]) != lower(word[i])) {
        return false;
      }
    }
    rest_.remove_prefix(word.size());
    return true;
  }

  // Takes one of the characters.
  bool take_one_of(std::string_view characters) {
    if (!rest_.empty() && characters.find(rest_.front()) != std::string_view::npos) {
      rest_.remove_prefix(1);
      return true;
    }
    return false;
  }

  // Takes at least one space; false when none stands here.
  bool take_spaces() {
    std::size_t count = 0;
    while (count < rest_.size() && (rest_[count] == ' ' || rest_[count] == '\t')) {
      ++count;
    }
    rest_.remove_prefix(count);
    return count > 0;
  }

  // A number of least to most digits; nothing (and nothing taken) when the
  // digits here are fewer or more.
  std::optional<long long> number(std::size_t least, std::size_t most) {
    std::size_t count = 0;
    while (count < rest_.size() && is_digit(rest_[count])) {
      ++count;
    }
    if (count < least || count > most) {
      return std::nullopt;
    }
    long long value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      value = value * 10 + (rest_[i] - '0');
    }
    rest_.remove_prefix(count);
    return value;
  }

  // How many digits stand here.
  std::size_t digits_ahead() const {
    std::size_t count = 0;
    while (count < rest_.size() && is_digit(rest_[count])) {
      ++count;
    }
    return count;
  }

 private:
  std::string_view rest_;
};

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// ---- relative times: how long before the page was read

struct Unit {
  std::string_view word;
  long long seconds;
};

// The Chinese units, each followed by "前"; longer words first.
constexpr std::array<Unit, 7> kChineseUnits{{
    {"秒钟", 1},
    {"秒", 1},
    {"分钟", 60},
    {"分", 60},
    {"个小时", 3600},
    {"小时", 3600},
    {"天", 86400},
}};

// The English units, each followed by "ago"; longer words first.
constexpr std::array<Unit, 14> kEnglishUnits{{
    {"seconds", 1},
    {"second", 1},
    {"secs", 1},
    {"sec", 1},
    {"minutes", 60},
    {"minute", 60},
    {"mins", 60},
    {"min", 60},
    {"hours", 3600},
    {"hour", 3600},
    {"hrs", 3600},
    {"hr", 3600},
    {"days", 86400},
    {"day", 86400},
}};

// Seconds before the moment of reading, for a relative time.
std::optional<long long> seconds_ago(std::string_view text) {
  {
    Cursor cursor(text);
    if ((cursor.take("刚刚") || cursor.take("just now")) && cursor.done()) {
      return 0;
    }
  }
  {
    Cursor cursor(text);
    if (cursor.take("半小时前") && cursor.done()) {
      return 1800;
    }
  }
  Cursor cursor(text);
  std::optional<long long> count = cursor.number(1, 9);
  bool english_article = false;
  if (!count) {
    if (cursor.take("an ") || cursor.take("a ")) {
      count = 1;
      english_article = true;
    } else {
      return std::nullopt;
    }
  }
  cursor.take_spaces();
  if (!english_article) {
    for (const Unit& unit : kChineseUnits) {
      Cursor after = cursor;
      if (after.take(unit.word) && after.take("前") && after.done()) {
        return *count * unit.seconds;
      }
    }
  }
  for (const Unit& unit : kEnglishUnits) {
    Cursor after = cursor;
    if (after.take(unit.word) && after.take_spaces() && after.take("ago") && after.done()) {
      return *count * unit.seconds;
    }
  }
  return std::nullopt;
}

// ---- absolute times

struct ClockTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// "9:30", "09:30", "09:30:05"; the fields in their ranges.
std::optional<ClockTime> take_clock(Cursor& cursor) {
  const std::optional<long long> hour = cursor.number(1, 2);
  if (!hour || !cursor.take(":")) {
    return std::nullopt;
  }
  const std::optional<long long> minute = cursor.number(2, 2);
  if (!minute) {
    return std::nullopt;
  }
  long long second = 0;
  if (cursor.take(":")) {
    const std::optional<long long> given = cursor.number(2, 2);
    if (!given) {
      return std::nullopt;
    }
    second = *given;
    if (cursor.take(".")) {
      if (!cursor.number(1, 9)) {  // a fraction of the second, left out
        return std::nullopt;
      }
    }
  }
  if (*hour > 23 || *minute > 59 || second > 59) {
    return std::nullopt;
  }
  return ClockTime{static_cast<int>(*hour), static_cast<int>(*minute), static_cast<int>(second)};
}

// An offset from UTC after a full time: "Z", "+08:00", "+0800", "-05:00".
// Nothing read: nullopt inside; a broken offset: the text does not read.
struct Offset {
  bool given = false;
  long long seconds = 0;
};
std::optional<Offset> take_offset(Cursor& cursor) {
  if (cursor.take("Z") || cursor.take("UTC") || cursor.take("GMT")) {
    return Offset{true, 0};
  }
  int sign = 0;
  if (cursor.take("+")) {
    sign = 1;
  } else if (cursor.take("-")) {
    sign = -1;
  } else {
    return Offset{};
  }
  long long hours = 0;
  long long minutes = 0;
  if (const std::optional<long long> packed = cursor.number(4, 4)) {  // +0800
    hours = *packed / 100;
    minutes = *packed % 100;
  } else if (const std::optional<long long> given = cursor.number(2, 2);
             given && cursor.take(":")) {
    hours = *given;
    const std::optional<long long> given_minutes = cursor.number(2, 2);
    if (!given_minutes) {
      return std::nullopt;
    }
    minutes = *given_minutes;
  } else {
    return std::nullopt;
  }
  if (hours > 14 || minutes > 59) {
    return std::nullopt;
  }
  return Offset{true, sign * (hours * 3600 + minutes * 60)};
}

bool month_and_day_in_range(long long month, long long day) {
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// What an absolute time gives: the date as far as it is written, and the
// time of day.
struct WrittenTime {
  enum class Date { full, month_and_day, none, days_before } date = Date::none;
  CivilDate civil{};
  int days_before = 0;  // 今天, 昨天, 前天
  ClockTime clock{};
  Offset offset{};
};

std::optional<WrittenTime> read_written(std::string_view text) {
  WrittenTime written;
  Cursor cursor(text);
  constexpr std::array<std::string_view, 3> kDayWords{"今天", "昨天", "前天"};
  for (std::size_t before = 0; before < kDayWords.size(); ++before) {
    if (cursor.take(kDayWords[before])) {
      written.date = WrittenTime::Date::days_before;
      written.days_before = static_cast<int>(before);
      cursor.take_spaces();
      break;
    }
  }
  if (written.date == WrittenTime::Date::none) {
    const std::size_t lead = cursor.digits_ahead();
    Cursor dated = cursor;
    if (lead == 4) {
      // 2026-12-18, 2026/12/18, 2026.12.18, 2026年12月18日
      const long long year = *dated.number(4, 4);
      const bool chinese = dated.take("年");
      const bool separated = chinese || dated.take_one_of("-/.");
      const std::optional<long long> month = separated ? dated.number(1, 2) : std::nullopt;
      const bool second_separator =
          month && (chinese ? dated.take("月") : dated.take_one_of("-/."));
      const std::optional<long long> day = second_separator ? dated.number(1, 2) : std::nullopt;
      if (!day || (chinese && !dated.take("日")) || !month_and_day_in_range(*month, *day)) {
        return std::nullopt;
      }
      written.date = WrittenTime::Date::full;
      written.civil = {static_cast<int>(year), static_cast<int>(*month), static_cast<int>(*day)};
      if (!dated.take("T") && !dated.take_spaces() && !chinese) {
        return std::nullopt;  // a date alone, or one run into its time
      }
      cursor = dated;
    } else if (lead == 1 || lead == 2) {
      // 12-18, 12/18, 12月18日; or the hour of a time alone
      const long long month = *dated.number(1, 2);
      const bool chinese = dated.take("月");
      if (chinese || dated.take_one_of("-/")) {
        const std::optional<long long> day = dated.number(1, 2);
        if (!day || (chinese && !dated.take("日")) || !month_and_day_in_range(month, *day)) {
          return std::nullopt;
        }
        written.date = WrittenTime::Date::month_and_day;
        written.civil = {0, static_cast<int>(month), static_cast<int>(*day)};
        if (!dated.take_spaces() && !chinese) {
          return std::nullopt;
        }
        cursor = dated;
      }
    }
  }
  const std::optional<ClockTime> clock = take_clock(cursor);
  if (!clock) {
    return std::nullopt;
  }
  written.clock = *clock;
  if (written.date == WrittenTime::Date::full) {
    cursor.take_spaces();
    const std::optional<Offset> offset = take_offset(cursor);
    if (!offset) {
      return std::nullopt;
    }
    written.offset = *offset;
  }
  if (!cursor.done()) {
    return std::nullopt;
  }
  return written;
}

CivilDate days_before(const CivilDate& date, int days) {
  using namespace std::chrono;
  const year_month_day shifted{sys_days{year{date.year} / month{static_cast<unsigned>(date.month)} /
                                        day{static_cast<unsigned>(date.day)}} -
                               std::chrono::days{days}};
  return {static_cast<int>(shifted.year()), static_cast<int>(unsigned(shifted.month())),
          static_cast<int>(unsigned(shifted.day()))};
}

// A full time with its own offset: no zone needed.
std::optional<sys_seconds> instant_with_offset(const WrittenTime& written) {
  using namespace std::chrono;
  const year_month_day date{year{written.civil.year},
                            month{static_cast<unsigned>(written.civil.month)},
                            day{static_cast<unsigned>(written.civil.day)}};
  if (!date.ok()) {
    return std::nullopt;
  }
  return sys_seconds{sys_days{date}} + hours{written.clock.hour} + minutes{written.clock.minute} +
         seconds{written.clock.second} - seconds{written.offset.seconds};
}

std::optional<sys_seconds> instant_of(const WrittenTime& written, const TimeReading& reading) {
  const sys_seconds read_at = std::chrono::floor<std::chrono::seconds>(reading.read_at);
  const sys_seconds latest = read_at + kClockSkew;
  const auto in_zone = [&written](ZoneCalendar& calendar, const CivilDate& date) {
    return calendar.instant_of(
        CivilTime{date, written.clock.hour, written.clock.minute, written.clock.second});
  };
  if (written.date == WrittenTime::Date::full && written.offset.given) {
    const std::optional<sys_seconds> instant = instant_with_offset(written);
    return instant && *instant <= latest ? instant : std::nullopt;
  }
  ZoneCalendar* const calendar = ZoneCalendar::of(reading.zone);
  if (calendar == nullptr) {
    return std::nullopt;
  }
  const CivilDate today = calendar->date_at(read_at);
  std::optional<sys_seconds> instant;
  switch (written.date) {
    case WrittenTime::Date::full:
      instant = in_zone(*calendar, written.civil);
      break;
    case WrittenTime::Date::days_before:
      instant = in_zone(*calendar, days_before(today, written.days_before));
      break;
    case WrittenTime::Date::month_and_day: {
      CivilDate date{today.year, written.civil.month, written.civil.day};
      instant = in_zone(*calendar, date);
      if (instant && *instant > latest) {
        date.year -= 1;  // a day of the year ahead of today: last year's
        instant = in_zone(*calendar, date);
      }
      break;
    }
    case WrittenTime::Date::none:
      instant = in_zone(*calendar, today);
      if (instant && *instant > latest) {
        instant = in_zone(*calendar, days_before(today, 1));  // a time ahead of now: yesterday's
      }
      break;
  }
  return instant && *instant <= latest ? instant : std::nullopt;
}

// A Unix time: ten digits of seconds or thirteen of milliseconds.
std::optional<sys_seconds> unix_time(std::string_view text, const TimeReading& reading) {
  Cursor cursor(text);
  const std::size_t digits = cursor.digits_ahead();
  if (digits != text.size() || (digits != 10 && digits != 13)) {
    return std::nullopt;
  }
  long long value = *cursor.number(digits, digits);
  if (digits == 13) {
    value /= 1000;
  }
  const sys_seconds instant{std::chrono::seconds(value)};
  const sys_seconds latest = std::chrono::floor<std::chrono::seconds>(reading.read_at) + kClockSkew;
  return instant <= latest ? std::optional(instant) : std::nullopt;
}

}  // namespace

bool is_time_zone(std::string_view name) {
  return detail::zone_known(name);
}

std::optional<sys_seconds> read_site_time(std::string_view text, const TimeReading& reading) {
  text = trimmed(text);
  if (text.empty()) {
    return std::nullopt;
  }
  std::optional<sys_seconds> instant;
  if (is_digit(text.front()) && Cursor(text).digits_ahead() == text.size()) {
    instant = unix_time(text, reading);
  } else if (const std::optional<long long> ago = seconds_ago(text)) {
    if (*ago <= kLongestAgo) {
      instant =
          std::chrono::floor<std::chrono::seconds>(reading.read_at) - std::chrono::seconds(*ago);
    }
  } else if (const std::optional<WrittenTime> written = read_written(text)) {
    instant = instant_of(*written, reading);
  }
  // No message of a number's page is a century old: such a year is a slip.
  const sys_seconds earliest =
      std::chrono::floor<std::chrono::seconds>(reading.read_at) - std::chrono::seconds(kLongestAgo);
  return instant && *instant >= earliest ? instant : std::nullopt;
}

}  // namespace sms
