#include <cstdint>
#include <cstdio>

#include "sample_sites/site_pages.h"

namespace sms::sample {
namespace {

const char* const kSiteName = site_name(2);

void append_unit(std::string& out, std::uint32_t unit) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(unit & 0xFFFF));
  out += buffer;
}

// A JSON string body the way PHP's json_encode writes it: every character
// beyond ASCII as \uXXXX (surrogate pairs above the BMP) and "/" as "\/".
std::string json_text(const std::string& utf8) {
  std::string out;
  // The loop header has no increment because each pass moves on by the length of the character it
  // read, one to four bytes.
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      switch (lead) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '/':
          out += "\\/";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        default:
          out += static_cast<char>(lead);
      }
      ++i;
      continue;
    }
    // The lead byte tells the length of the UTF-8 sequence: 0xE4 is at least 0xE0 but below 0xF0,
    // so three bytes.
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // Keeps the payload bits of the lead byte: five for two bytes, four for three, three for four.
    // Each following byte adds six more. E4 B8 AD gives 4, then 0x138, then 0x4E2D.
    std::uint32_t code = lead & (0x3F >> (length - 1));
    // The size test stops at the end of a text that breaks off inside a character; i then passes
    // the end and the outer loop finishes.
    for (int k = 1; k < length && i + static_cast<std::size_t>(k) < utf8.size(); ++k) {
      code =
          (code << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    }
    i += static_cast<std::size_t>(length);
    if (code >= 0x10000) {
      // Surrogate pair: the 20 bits left after the subtraction are split in two halves of ten.
      // 0x1F600 becomes 0xF600, which gives 0xD83D and 0xDE00.
      code -= 0x10000;
      append_unit(out, 0xD800 + (code >> 10));
      append_unit(out, 0xDC00 + (code & 0x3FF));
    } else {
      append_unit(out, code);
    }
  }
  return out;
}

}  // namespace

Page site2_home(const MessageFeed& feed) {
  // The list goes out as one JSON object; its leading "code" is the API's
  // status, not a number's country code.
  std::string data = "{\"code\":\"200\",\"msg\":\"" + json_text("获取成功") +
                     "\",\"total\":" + std::to_string(feed.numbers(2).size()) + ",\"data\":[";
  // Also serves as the test for the first element below, so the start value and the comparison
  // must change together.
  int id = 1001;
  for (const std::string& number : feed.numbers(2)) {
    if (id != 1001) {
      data += ",";
    }
    // The increment happens after the value is written: the first entry gets 1001, and the next
    // pass sees 1002 and puts a comma in front.
    data += "{\"id\":" + std::to_string(id++) + ",\"PhoNum\":\"" + number +
            "\",\"code\":\"+86\",\"area\":\"" + json_text("中国") +
            "\",\"status\":1,\"remark\":\"" + json_text("在线") + "\"}";
  }
  data += "]}";

  Page page;
  // The JSON is pasted unquoted after "var phoneData =", where it is read as a JavaScript object
  // literal. The script uses only PhoNum from each entry.
  page.body =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>在线接收短信 - 免费临时手机号 - " +
      std::string(kSiteName) +
      "</title>\n<link rel=\"stylesheet\" href=\"/assets/app.css\">\n</head>\n<body>\n"
      "<div id=\"app\">\n<h1>免费临时手机号</h1>\n"
      "<p>选择号码后点击“查看短信”，短信每隔几秒自动刷新。</p>\n"
      "<ul id=\"phone-list\"></ul>\n</div>\n<script>\nvar phoneData = " +
      data +
      ";\n"
      "phoneData.data.forEach(function (item) {\n"
      "  var li = document.createElement('li');\n"
      "  li.textContent = item.PhoNum;\n"
      "  document.getElementById('phone-list').appendChild(li);\n"
      "});\n</script>\n</body>\n</html>\n";
  return page;
}

Page site2_messages(const MessageFeed& feed, const std::string& number) {
  Page page;
  page.content_type = "application/json; charset=utf-8";
  // The failure is told by "code" in the body, with an empty "data" array, so a reader can handle
  // both answers alike.
  if (!feed.has_number(2, number)) {
    page.body =
        "{\"code\":\"404\",\"msg\":\"" + json_text("号码不存在或已下线") + "\",\"data\":[]}";
    return page;
  }
  return site2_message_answer(number, feed.messages(2, number, kMessagesPerPage));
}

Page site2_message_answer(const std::string& number, const std::vector<SampleMessage>& messages) {
  Page page;
  page.content_type = "application/json; charset=utf-8";
  page.body = "{\"code\":\"200\",\"msg\":\"success\",\"data\":[";
  // A flag is needed for the commas here, since the ids come from the messages and do not show
  // which one is first.
  bool first = true;
  for (const SampleMessage& message : messages) {
    if (!first) {
      page.body += ",";
    }
    first = false;
    // The id is derived from the serial, so 7 gives 52007, and is written as a quoted string,
    // while the ids of the home page are bare numbers.
    page.body += "{\"id\":\"" + std::to_string(52000 + message.serial) + "\",\"PhoNum\":\"" +
                 number + "\",\"smsNumber\":\"" + json_text(message.sender) +
                 "\",\"smsContent\":\"" + json_text(message.content) + "\",\"smsDate\":\"" +
                 message.time + "\"}";
  }
  page.body += "]}";
  return page;
}

}  // namespace sms::sample
