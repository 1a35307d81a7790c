#pragma once

// Small helpers shared by the site tests: the program's texts are code page
// 936, the tests are written in UTF-8.

#include <chrono>
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "sites/results.h"
#include "sites/run_report.h"
#include "sites/site_urls.h"
#include "text/codepage.h"

namespace sms {

// Failure messages show rows in UTF-8.
inline void PrintTo(const NumberRow& row, std::ostream* out) {
  *out << "{" << ansi_to_utf8(row.sequence) << "|" << ansi_to_utf8(row.country) << "|"
       << ansi_to_utf8(row.number) << "}";
}

}  // namespace sms

namespace sms::test {

inline Text gbk(const std::string& utf8) {
  return utf8_to_ansi(utf8);
}
inline std::string utf8(const Text& text) {
  return ansi_to_utf8(text);
}

// Pages shaped as interface 1 builds them: a list of two numbers, and a
// message whose sender stands in a div of the given class (the built-in
// definition expects "header-phone"; a site that changed it says otherwise).
inline constexpr const char* kInterface1ListPage =
    "<h3>+86 17000000001</h3><h3>+86 17000000002</h3>";

inline std::string interface1_message_page(const std::string& sender_class) {
  return "<!--End Share--><div class=\"" + sender_class +
         "\">1069</div><div class=\"msg-body\">验证码 1357</div><div "
         "class=\"header-time\">08:30</div><!--End Share-->";
}

// A message as a test writes it: sender, content and time, UTF-8.
struct PageMessage {
  std::string source;
  std::string content;
  std::string time;
};

// A message page of interface 1 holding these messages, newest first.
inline std::string interface1_inbox_page(const std::vector<PageMessage>& messages) {
  std::string page = "<html><body><!--End Share-->";
  for (const PageMessage& message : messages) {
    page += "<div class=\"direct-chat-msg\"><div class=\"header-phone\">" + message.source +
            "</div><div class=\"msg-body\">" + message.content +
            "</div><div class=\"header-time\">" + message.time + "</div></div>\n";
  }
  return page + "<!--End Share--></body></html>";
}

// A moment as Shanghai's clocks read it: "2026-12-18 09:30:05".
inline std::string shanghai_time(std::chrono::system_clock::time_point when) {
  const std::time_t in_shanghai = std::chrono::system_clock::to_time_t(when) + 8 * 3600;
  std::tm parts{};
  gmtime_r(&in_shanghai, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// Every interface at the same base URL.
inline SiteUrls urls_at(const std::string& base) {
  return SiteUrls{{base, base, base, base}};
}

// A message entry as the log shows it, in UTF-8.
inline std::string entry_utf8(const std::string& phone, const std::string& source,
                              const std::string& content, const std::string& time) {
  return "手机号码：\r\n" + phone + "\r\n信息来源：\r\n" + source + "\r\n信息内容：\r\n" + content +
         "\r\n信息时间：\r\n" + time + "\r\n----------------\r\n\r\n";
}

// What a message run puts in the log, in UTF-8: the entry for the phone
// number, or the line that says the site did not answer.
inline std::string logged_utf8(const MessageRunResult& result, const std::string& phone) {
  return utf8(result.message ? message_entry(gbk(phone), *result.message) : failure_line(result));
}

// A row as the list shows it, from UTF-8 cells.
inline NumberRow row_of(const std::string& sequence, const std::string& country,
                        const std::string& number) {
  return NumberRow{gbk(sequence), gbk(country), gbk(number)};
}

inline std::vector<std::string> utf8_all(const std::vector<Text>& texts) {
  std::vector<std::string> out;
  for (const Text& text : texts) {
    out.push_back(utf8(text));
  }
  return out;
}

}  // namespace sms::test
