#include "sites/page_answers.h"

#include <algorithm>
#include <array>

#include "text/codepage.h"
#include "text/primitives.h"
#include "web/headers.h"
#include "web/http_date.h"

namespace sms {
namespace {

using namespace sms::literals;

// More than this is no wait a site means: the value is taken as none.
constexpr std::chrono::seconds kLongestSensibleWait{24 * 60 * 60};

// The marks of the pages that stand between a visitor and a site until a
// script has run or a person has solved a puzzle. Matched without regard to
// the case of ASCII letters.
const std::array<Text, 15>& browser_check_marks() {
  static const std::array<Text, 15> marks = {
      "captcha",                // in the names of most puzzle widgets
      "challenge-platform",     // the scripts of a challenge page
      "challenge-form",         // its form
      "checking your browser",  // "Checking your browser before accessing ..."
      "checking if the site connection is secure",
      "verify you are human",
      "verifying you are human",
      "enable javascript and cookies to continue",
      "ddos protection",
      "browser verification",
      "人机验证"_gbk,
      "安全验证"_gbk,
      "滑动验证"_gbk,
      "访问验证"_gbk,
      "浏览器安全检查"_gbk,
  };
  return marks;
}

constexpr std::size_t kBrowserCheckScanBytes = 1024 * 1024;

}  // namespace

std::optional<std::chrono::seconds> retry_after_wait(std::string_view value,
                                                     std::chrono::system_clock::time_point now) {
  const std::size_t first = value.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return std::nullopt;
  }
  value = value.substr(first, value.find_last_not_of(" \t") - first + 1);
  if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    if (value.size() > 9) {
      return std::nullopt;  // past any sensible wait, and past what an int holds
    }
    const std::chrono::seconds wait(std::stoll(std::string(value)));
    return wait <= kLongestSensibleWait ? std::optional(wait) : std::nullopt;
  }
  if (value.front() == '-' || value.front() == '+' ||
      (value.front() >= '0' && value.front() <= '9')) {
    return std::nullopt;  // a number, but not a count of seconds
  }
  const auto date = parse_http_date(value);
  if (!date) {
    return std::nullopt;
  }
  const auto wait = std::chrono::ceil<std::chrono::seconds>(*date - now);
  if (wait > kLongestSensibleWait) {
    return std::nullopt;
  }
  return std::max(wait, std::chrono::seconds(0));
}

std::optional<Text> response_header(const Text& headers, std::string_view name) {
  for (const Text& line : split_text(headers, "\r\n")) {
    const Text line_name = header_name(line);
    if (line_name.size() == name.size() && find_text(line_name, Text(name), 1, true) == 1) {
      return header_value(line);
    }
  }
  return std::nullopt;
}

bool is_browser_check(const Text& page) {
  const Text head = page.substr(0, kBrowserCheckScanBytes);
  return std::any_of(browser_check_marks().begin(), browser_check_marks().end(),
                     [&head](const Text& mark) { return find_text(head, mark, 1, true) != -1; });
}

}  // namespace sms
