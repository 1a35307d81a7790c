/*
 * Builds repeatable number list pages from a fixed template, reads saved ones back, and runs the
 * timed job on either.
 */
#include "pages.h"

#include <fstream>

#include "text/codepage.h"
#include "text/extract.h"

namespace sms::bench {

namespace {

// One number's block as a site serves it (UTF-8, escapes in the link).
std::string number_block(long long number) {
  const std::string digits = std::to_string(number);
  std::string block;
  block += "<div class=\"number-boxes-item\">\n";
  block += "  <div class=\"country\">中国 China · 在线接收短信</div>\n";
  block += "  <h3>+86 ";
  block += digits;
  block += "</h3>\n";
  block += "  <p>最近更新：3分钟前 | 今日收到 128 条验证码，免费使用，请勿用于违法用途。</p>\n";
  // %2B86 decodes to "+86" with the digits right behind it. The job looks for "+86 " with a space,
  // so the link gives no second piece.
  block += "  <a href=\"/receive-sms/%2B86";
  block += digits;
  block += "?from=%E9%A6%96%E9%A1%B5&amp;lang=zh%2Dcn\">";
  block += "%E6%9F%A5%E7%9C%8B%E7%9F%AD%E4%BF%A1</a>\n";
  block += "</div>\n";
  return block;
}

}  // namespace

// The size is tested before a block is added, so the page can pass it by up to one block plus the
// closing tags. The extra 1024 bytes hold that without a reallocation.
std::string generated_page(std::size_t size) {
  std::string page;
  page.reserve(size + 1024);
  page += "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">";
  page += "<title>免费接收短信验证码 - 中国手机号码</title></head><body>\n";
  for (long long number = 13800000000LL; page.size() < size; ++number) {
    page += number_block(number);
  }
  page += "</body></html>\n";
  return page;
}

std::string page_file_name(int megabytes) {
  return "page-" + std::to_string(megabytes) + "mb.html";
}

// Opening at the end makes tellg the file's size. An empty file gives an empty string, not
// nullopt.
std::optional<std::string> read_file(const std::string& path) {
  // Read at its size in one go, so the file is held once and only once.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    return std::nullopt;
  }
  std::string content(static_cast<std::size_t>(file.tellg()), '\0');
  file.seekg(0);
  if (!file.read(content.data(), static_cast<std::streamsize>(content.size()))) {
    return std::nullopt;
  }
  return content;
}

// Searching after the conversion works because the ASCII marks keep their bytes in code page 936.
int decode_and_extract(std::string_view page, TextArray& numbers) {
  const Text text = url_decode_view(page, true);
  return extract_all_between(text, "+86 ", "</h3>", numbers);
}

}  // namespace sms::bench
