// The message pages of every interface read without a server: what is cut
// from a page, and the entry the log shows for it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sites/page_parsers.h"
#include "sites/run_report.h"
#include "support/site_test_support.h"

namespace sms::test {
namespace {

// Feeds hand-made pages of the four interfaces to parse_message and compares source, content and
// time, then checks the log entry that message_entry builds from them. Small builders produce the
// markup, message_cases combines them into rows, and one parameterised test runs each row through
// the same decoding and parsing. A separate test fixes the exact bytes of an entry without using
// the helper that the rows rely on.
constexpr const char* kPhone = "17000000001";

struct MessageCase {
  std::string name;
  int interface_number;
  std::string page;  // UTF-8 body of the number's page
  std::string source;
  std::string content;
  std::string time;
};

// GoogleTest finds this by the argument's type and uses it to describe the parameter, which keeps
// whole pages out of the test output.
void PrintTo(const MessageCase& c, std::ostream* out) {
  *out << c.name;
}

// One message block of the interface 1 and 4 layout.
std::string chat_block(const std::string& phone, const std::string& body, const std::string& time) {
  return "<div class=\"direct-chat-msg\"><span class=\"direct-chat-name\"><div "
         "class=\"header-phone\">" +
         phone + "</div></span><span><div class=\"header-time\">" + time +
         "</div></span><div class=\"direct-chat-text\"><div class=\"msg-body\">" + body +
         "</div></div></div>\n";
}

// Places the messages between two End Share comments, the stretch the parser is expected to read.
// Blocks put in front of the result lie outside it.
std::string chat_page(const std::string& inside) {
  return "<html><body><div class=\"share\"><a href=\"https://x.example/?u=%2Finfo%2F86\">分享</a>"
         "</div><!--End Share-->\n" +
         inside + "<div class=\"share\"></div><!--End Share-->\n</body></html>";
}

// The labels stand inside attributes, so a value begins after the bracket that closes the tag, not
// right after the label. The time exists only as the argument of the script call.
std::string table_row(const std::string& phone, const std::string& body, const std::string& time) {
  return "<tr><td data-label=\"电话号码:\">" + phone + "</td><td data-label=\"短信内容\">" + body +
         "</td><td><script>diff_time(\"" + time + "\")</script></td></tr>\n";
}

// The content of interface 3 is looked for after the last of these labels, so where a row places
// this decides which message text is found.
const std::string kAd = "<tr><td><span>链接广告</span><a href=\"/ad\">云服务器</a></td></tr>\n";

// Expected values are written out, not computed. Row names become test names, so they must be
// unique and use only letters, digits and underscores.
std::vector<MessageCase> message_cases() {
  std::vector<MessageCase> cases;
  for (int interface_number : {1, 4}) {
    const std::string n = std::to_string(interface_number);
    // Source and content lose their inner spaces, the full-width one included, while the time is
    // only trimmed and keeps the space between date and clock.
    cases.push_back(
        {"interface" + n + "_first_block_spaces_removed_time_trimmed", interface_number,
         chat_page(chat_block(" 1069 0001 ", "验证码 1234 ，请勿　泄露", " 2024-05-01 08:00:00 ") +
                   chat_block("1069 0002", "第二条", "2024-05-01 07:00:00")),
         "10690001", "验证码1234，请勿泄露", "2024-05-01 08:00:00"});
    cases.push_back(
        {"interface" + n + "_narrowed_to_the_first_two_comments", interface_number,
         chat_block("outside", "页外", "0") + chat_page(chat_block("inside", "页内", "1")),
         "inside", "页内", "1"});
    // With a single comment there is no enclosed stretch, so the fields stay empty even though a
    // complete block follows.
    cases.push_back({"interface" + n + "_one_comment_gives_empty_fields", interface_number,
                     "<!--End Share-->" + chat_block("1069", "内容", "2024"), "", "", ""});
    cases.push_back(
        {"interface" + n + "_missing_field_marker", interface_number,
         chat_page("<div class=\"header-phone\">1069</div><div class=\"msg-body\">内容</div>"),
         "1069", "内容", ""});
  }
  cases.push_back(
      {"interface2_escapes_decoded_spaces_removed", 2,
       R"({"code":"200","data":[{"smsNumber":"1069 0001","smsContent":"\u3010\u661f\u6cb3\u3011\u9a8c\u8bc1\u7801 4821 \uff0c\u8bf7\u52ff\u6cc4\u9732",)"
       R"("smsDate":" 2024-05-01 08:00:00 "}]})",
       "10690001", "【星河】验证码4821，请勿泄露", "2024-05-01 08:00:00"});
  // The first record has no smsContent, so the content comes from the second while source and time
  // come from the first. Fields are searched one by one, not record by record.
  cases.push_back(
      {"interface2_fields_found_independently", 2,
       R"({"data":[{"smsNumber":"A1","smsDate":"T1"},{"smsNumber":"B2","smsContent":"C2","smsDate":"T2"}]})",
       "A1", "C2", "T1"});
  cases.push_back({"interface2_empty_answer", 2, "", "", "", ""});
  cases.push_back({"interface3_fields_after_the_last_angle_bracket", 3,
                   "<h1>号码</h1>" + kAd + "<table>" +
                       table_row(" 1069 0001 ", "验证码 4821 ，请勿泄露", " 2024-05-01 08:00:00 ") +
                       table_row("10690002", "第二条", "2024-05-01 07:00:00") + "</table>",
                   "10690001", "验证码4821，请勿泄露", "2024-05-01 08:00:00"});
  // Here the phone label is plain text, with no tag closing between it and the number, so the
  // source is empty. The content label works in an attribute of another name.
  cases.push_back({"interface3_label_without_angle_bracket_gives_empty_source", 3,
                   "<p>电话号码: 10690001</p>" + kAd + "<p data-x=\"短信内容\">内容</p>", "",
                   "内容", ""});
  // Source and time come from the first row but the content from the second, as just the content
  // search starts after the last ad.
  cases.push_back(
      {"interface3_content_after_the_last_ad_label", 3,
       kAd + table_row("first", "前面的短信", "T1") + kAd + table_row("second", "后面的短信", "T2"),
       "first", "后面的短信", "T1"});
  cases.push_back({"interface3_no_ad_label_gives_empty_content", 3,
                   table_row("10690001", "内容", "T1"), "10690001", "", "T1"});
  cases.push_back(
      {"interface3_no_diff_time_gives_empty_time", 3,
       kAd + "<td data-label=\"电话号码:\">10690001</td><td data-label=\"短信内容\">内容</td>",
       "10690001", "内容", ""});
  return cases;
}

// Goes through decode_page as raw bytes, so the tests cover the conversion from UTF-8 and not just
// the search.
Text page_text(const std::string& utf8_body) {
  return decode_page(Bytes(utf8_body.begin(), utf8_body.end()));
}

class MessageParsers : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageParsers, TakeTheFirstMessage) {
  const MessageCase& c = GetParam();
  const Message message = parse_message(c.interface_number, page_text(c.page));
  EXPECT_EQ(utf8(message.source), c.source);
  EXPECT_EQ(utf8(message.content), c.content);
  EXPECT_EQ(utf8(message.time), c.time);
  // Builds the expected entry from the row's values, not from the parsed message, so a parsing
  // mistake shows up here too.
  EXPECT_EQ(utf8(message_entry(gbk(kPhone), message)),
            entry_utf8(kPhone, c.source, c.content, c.time));
}

INSTANTIATE_TEST_SUITE_P(Pages, MessageParsers, ::testing::ValuesIn(message_cases()),
                         [](const auto& case_info) { return case_info.param.name; });

// Compares against literal bytes, so an error shared by message_entry and the conversion helpers
// cannot hide. The input is ASCII, which code page 936 leaves unchanged; the labels and colons are
// what test the encoding.
TEST(MessageEntry, BytesAreCodePage936WithFullWidthColonsAndSixteenHyphens) {
  const Text entry = message_entry("17000000001", Message{"1069", "A", "T"});

  // 手机号码： CR LF 17000000001 CR LF 信息来源： CR LF 1069 CR LF 信息内容： CR LF A CR LF
  // 信息时间： CR LF T CR LF, sixteen "-", CR LF CR LF
  const std::string expected_hex =
      "cad6bbfabac5c2eba3ba0d0a"
      "3137303030303030303031"
      "0d0a"
      "d0c5cfa2c0b4d4b4a3ba0d0a"
      "31303639"
      "0d0a"
      "d0c5cfa2c4dac8dda3ba0d0a"
      "41"
      "0d0a"
      "d0c5cfa2cab1bce4a3ba0d0a"
      "54"
      "0d0a"
      "2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d"
      "0d0a0d0a";
  std::string hex;
  // The bytes must be unsigned: where char is signed, 0xca would be negative and byte >> 4 would
  // index before the digits. As unsigned it gives 12 and 10, hence "ca", the start of the expected
  // text.
  for (unsigned char byte : entry) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  EXPECT_EQ(hex, expected_hex);
}

}  // namespace
}  // namespace sms::test
