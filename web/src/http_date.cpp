#include "web/http_date.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace sms {
namespace {

// RFC 6265's delimiters: the date's tokens are what stands between them.
bool is_delimiter(unsigned char c) {
  return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) ||
         (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// 1 to max_digits digits at the start of token, followed by anything but a
// digit (or nothing); the number they make.
std::optional<int> leading_number(std::string_view token, std::size_t max_digits,
                                  std::size_t& used) {
  std::size_t count = 0;
  int value = 0;
  while (count < token.size() && is_digit(token[count])) {
    if (count == max_digits) {
      return std::nullopt;
    }
    value = value * 10 + (token[count] - '0');
    ++count;
  }
  if (count == 0) {
    return std::nullopt;
  }
  used = count;
  return value;
}

// "hh:mm:ss" at the start of token, each field one or two digits.
bool read_time(std::string_view token, int& hour, int& minute, int& second) {
  std::array<int, 3> fields{};
  std::size_t at = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::size_t used = 0;
    const std::optional<int> field = leading_number(token.substr(at), 2, used);
    if (!field) {
      return false;
    }
    fields[i] = *field;
    at += used;
    if (i < 2) {
      if (at >= token.size() || token[at] != ':') {
        return false;
      }
      ++at;
    }
  }
  hour = fields[0];
  minute = fields[1];
  second = fields[2];
  return true;
}

std::optional<int> month_of(std::string_view token) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  if (token.size() < 3) {
    return std::nullopt;
  }
  std::string start;
  for (std::size_t i = 0; i < 3; ++i) {
    start += static_cast<char>(std::tolower(static_cast<unsigned char>(token[i])));
  }
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    if (start == kMonths[i]) {
      return static_cast<int>(i) + 1;
    }
  }
  return std::nullopt;
}

// Days since 1970-01-01 of a day of the proleptic Gregorian calendar.
long long days_from_civil(int year, int month, int day) {
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int year_of_era = y - era * 400;
  const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return static_cast<long long>(era) * 146097 + day_of_era - 719468;
}

bool is_leap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

}  // namespace

std::optional<std::chrono::system_clock::time_point> parse_http_date(std::string_view text) {
  std::optional<int> day;
  std::optional<int> month;
  std::optional<int> year;
  bool have_time = false;
  int hour = 0;
  int minute = 0;
  int second = 0;

  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && is_delimiter(static_cast<unsigned char>(text[at]))) {
      ++at;
    }
    const std::size_t start = at;
    while (at < text.size() && !is_delimiter(static_cast<unsigned char>(text[at]))) {
      ++at;
    }
    const std::string_view token = text.substr(start, at - start);
    if (token.empty()) {
      continue;
    }
    std::size_t used = 0;
    if (!have_time && read_time(token, hour, minute, second)) {
      have_time = true;
    } else if (!day && leading_number(token, 2, used)) {
      day = leading_number(token, 2, used);
    } else if (!month && month_of(token)) {
      month = month_of(token);
    } else if (!year && leading_number(token, 4, used) && used >= 2) {
      year = leading_number(token, 4, used);
    }
  }
  if (!have_time || !day || !month || !year) {
    return std::nullopt;
  }
  int full_year = *year;
  if (full_year >= 70 && full_year <= 99) {
    full_year += 1900;
  } else if (full_year >= 0 && full_year <= 69) {
    full_year += 2000;
  }
  if (full_year < 1601 || *day < 1 || *day > days_in(full_year, *month) || hour > 23 ||
      minute > 59 || second > 59) {
    return std::nullopt;
  }
  const long long seconds =
      days_from_civil(full_year, *month, *day) * 86400LL + hour * 3600LL + minute * 60LL + second;
  // The clock counts nanoseconds and reaches only from 1677 to 2262: a date
  // beyond is the nearest it can hold, which means the same to a cookie or a
  // wait.
  constexpr long long kReach = 280LL * 365 * 86400;
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(std::clamp(seconds, -kReach, kReach))));
}

}  // namespace sms
