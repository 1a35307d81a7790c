#pragma once

// Small helpers shared by the site tests: the program's texts are code page
// 936, the tests are written in UTF-8.

#include <string>
#include <vector>

#include "sites/site_urls.h"
#include "text/codepage.h"

namespace sms::test {

inline Text gbk(const std::string& utf8) {
  return utf8_to_ansi(utf8);
}
inline std::string utf8(const Text& text) {
  return ansi_to_utf8(text);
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

inline std::vector<std::string> utf8_all(const std::vector<Text>& texts) {
  std::vector<std::string> out;
  for (const Text& text : texts) {
    out.push_back(utf8(text));
  }
  return out;
}

}  // namespace sms::test
