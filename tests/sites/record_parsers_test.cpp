// Every message of a number's page, read as records without a server: the
// pages of each built-in interface as its site lays them out, a user's
// definition with its own record marker, and pages made to be expensive.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample_sites/site_pages.h"
#include "sites/built_in_sites.h"
#include "sites/definition_loader.h"
#include "sites/page_parsers.h"
#include "support/case_name.h"
#include "support/site_test_support.h"
#include "text/primitives.h"

namespace sms::test {
namespace {

using sample::SampleMessage;

constexpr const char* kPhone = "17000000001";

// A message as the tests write it: UTF-8 sender, content and time.
struct Expected {
  std::string sender;
  std::string content;
  std::string time;

  bool operator==(const Expected&) const = default;
};

void PrintTo(const Expected& message, std::ostream* out) {
  *out << "{" << message.sender << "|" << message.content << "|" << message.time << "}";
}

std::vector<Expected> utf8_records(const std::vector<Message>& records) {
  std::vector<Expected> out;
  for (const Message& record : records) {
    out.push_back({utf8(record.source), utf8(record.content), utf8(record.time)});
  }
  return out;
}

// The messages the sample sites put on a page, newest first.
std::vector<SampleMessage> sample_messages(int count) {
  const std::vector<SampleMessage> all{
      {"10690001", "【云途出行】验证码 731508，5分钟内有效。", "2024-05-01 08:30:05", "", 3},
      {"106 5500", "您的快递已到驿站，取件码 2-1-3008", "2024-05-01 08:20:00", "", 2},
      {"Telegram", "Telegram code 48213", "2024-05-01 08:10:00", "", 1},
  };
  return {all.begin(), all.begin() + count};
}

// What the records of those messages give: spaces removed from sender and
// content, the time trimmed.
std::vector<Expected> read_back(int count) {
  const std::vector<Expected> all{
      {"10690001", "【云途出行】验证码731508，5分钟内有效。", "2024-05-01 08:30:05"},
      {"1065500", "您的快递已到驿站，取件码2-1-3008", "2024-05-01 08:20:00"},
      {"Telegram", "Telegramcode48213", "2024-05-01 08:10:00"},
  };
  return {all.begin(), all.begin() + count};
}

std::string page_of(int interface_number, const std::vector<SampleMessage>& messages) {
  switch (interface_number) {
    case 2:
      return sample::site2_message_answer(kPhone, messages).body;
    case 3:
      return sample::site3_message_page(kPhone, messages).body;
    default:
      return sample::chat_message_page(sample::site_name(interface_number), "sms.example.org",
                                       kPhone, messages)
          .body;
  }
}

struct RecordsCase {
  std::string name;
  int interface_number;
  std::string page;  // UTF-8 body as the site sends it
  std::vector<Expected> records;
};

void PrintTo(const RecordsCase& c, std::ostream* out) {
  *out << c.name;
}

std::string chat_row(const std::string& sender, const std::string& content,
                     const std::string& time) {
  return "<div class=\"direct-chat-msg\"><div class=\"header-phone\">" + sender +
         "</div><div class=\"header-time\">" + time + "</div><div class=\"msg-body\">" + content +
         "</div></div>\n";
}

std::string shared_chat_page(const std::string& inside) {
  return "<p>share</p><!--End Share-->\n" + inside + "<p>share</p><!--End Share-->\n";
}

std::string table_row(const std::string& sender, const std::string& content,
                      const std::string& time) {
  return "<tr><td data-label=\"电话号码:\">" + sender + "</td><td data-label=\"短信内容\">" +
         content + "</td><td><script>diff_time(\"" + time + "\")</script></td></tr>\n";
}

std::string ad_row(const std::string& text) {
  return "<tr class=\"ad-row\"><td><span>链接广告</span><a href=\"/ad\">" + text +
         "</a></td></tr>\n";
}

std::vector<RecordsCase> records_cases() {
  std::vector<RecordsCase> cases;
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    const std::string n = "interface" + std::to_string(interface_number);
    for (int count : {1, 3, 0}) {
      cases.push_back({n + "_" + std::to_string(count) + "_records", interface_number,
                       page_of(interface_number, sample_messages(count)), read_back(count)});
    }
  }
  for (int interface_number : {1, 4}) {
    const std::string n = "interface" + std::to_string(interface_number);
    cases.push_back({n + "_a_record_lacking_its_time",
                     interface_number,
                     shared_chat_page(chat_row("A", "one", "08:00") +
                                      "<div class=\"header-phone\">B</div><div "
                                      "class=\"msg-body\">two</div>\n" +
                                      chat_row("C", "three", "07:00")),
                     {{"A", "one", "08:00"}, {"B", "two", ""}, {"C", "three", "07:00"}}});
    cases.push_back({n + "_only_inside_the_block",
                     interface_number,
                     chat_row("outside", "before", "0") +
                         shared_chat_page(chat_row("inside", "kept", "1")) +
                         chat_row("after", "the block", "2"),
                     {{"inside", "kept", "1"}}});
    cases.push_back({n + "_no_block_no_records",
                     interface_number,
                     "<!--End Share-->" + chat_row("A", "one", "1"),
                     {}});
  }
  cases.push_back(
      {"interface2_keys_in_any_order_and_the_wrapper_left_out",
       2,
       R"({"code":"200","msg":"success","data":[)"
       R"({"smsDate":"2024-05-01 08:30:05","smsContent":"\u9a8c\u8bc1\u7801 4821","id":"1","smsNumber":"1069"},)"
       R"({"smsNumber":"Telegram","smsDate":"08:10","smsContent":"code 777"},)"
       R"({"id":"3","smsContent":"\u6ca1\u6709\u53d1\u4fe1\u4eba"}]})",
       {{"1069", "验证码4821", "2024-05-01 08:30:05"},
        {"Telegram", "code777", "08:10"},
        {"", "没有发信人", ""}}});
  cases.push_back({"interface2_an_empty_answer", 2, R"({"code":"404","msg":"no","data":[]})", {}});
  cases.push_back(
      {"interface3_an_advertising_row_between_messages",
       3,
       "<div>" + ad_row("短信内容 ad before the table") + "</div><table>" + ad_row("first ad") +
           table_row("1069", "first", "2024-05-01 08:30:00") + ad_row("短信内容 in the middle") +
           table_row("1065", "second", "2024-05-01 08:20:00") + "</table>",
       {{"1069", "first", "2024-05-01 08:30:00"}, {"1065", "second", "2024-05-01 08:20:00"}}});
  // The README's worked example.
  cases.push_back(
      {"interface3_the_worked_example",
       3,
       "<div><span>链接广告</span> 短信内容 云服务器</div>\n<table>\n"
       "<tr><td data-label=\"电话号码:\">1069</td><td data-label=\"短信内容\">验证码 "
       "731508</td>\n    <td><script>diff_time(\"2024-05-01 08:30:05\")</script></td></tr>\n"
       "<tr class=\"ad-row\"><td><span>链接广告</span> 注册就送话费</td></tr>\n"
       "<tr><td data-label=\"电话号码:\">1065</td><td data-label=\"短信内容\">取件码 "
       "3008</td>\n    <td><script>diff_time(\"2024-05-01 08:20:00\")</script></td></tr>\n"
       "</table>",
       {{"1069", "验证码731508", "2024-05-01 08:30:05"},
        {"1065", "取件码3008", "2024-05-01 08:20:00"}}});
  cases.push_back(
      {"interface3_an_advertisement_inside_a_record_ahead_of_its_content",
       3,
       "<table><tr><td data-label=\"电话号码:\">1069</td><td>链接广告 <a>云服务器</a></td>"
       "<td data-label=\"短信内容\">real</td><td>diff_time(\"1\")</td></tr></table>",
       {{"1069", "real", "1"}}});
  return cases;
}

class Records : public testing::TestWithParam<RecordsCase> {};

TEST_P(Records, AreEveryMessageOfThePageInPageOrder) {
  const RecordsCase& c = GetParam();
  const ParsedRecords parsed =
      parse_records(c.interface_number, decode_page(text_to_bytes(c.page)));
  EXPECT_EQ(utf8_records(parsed.records), c.records);
  EXPECT_FALSE(parsed.cut);
}

INSTANTIATE_TEST_SUITE_P(Pages, Records, testing::ValuesIn(records_cases()), CaseName());

// The log's entry keeps reading the first occurrences of each marker on the
// page, whatever the records are.
TEST(Records, LeaveTheFirstMessageAsTheLogReadsIt) {
  const std::string page =
      "<table>" + table_row("1069", "first", "1") + ad_row("x") + table_row("1065", "second", "2");
  const ParsedMessagePage parsed = parse_message_page(built_in_definition(3), gbk(page));
  // Interface 3 takes the content after the page's last advertisement.
  EXPECT_EQ(utf8(parsed.first.source), "1069");
  EXPECT_EQ(utf8(parsed.first.content), "second");
  EXPECT_EQ(parsed.first, parse_message(3, gbk(page)));
  EXPECT_EQ(utf8_records(parsed.records.records),
            (std::vector<Expected>{{"1069", "first", "1"}, {"1065", "second", "2"}}));
}

const char* const kUserSite = R"toml(name = "用户站"
base_url = "http://127.0.0.1:1"
[numbers]
pages = ["/"]
number = { left = "+86", right = "<" }
country = "+86"
[message]
path = "/n/{number}"
block = { left = "<ol>", right = "</ol>" }
records = "<li"
sender = { left = "from=", right = ";" }
content = { left = "<p>", right = "</p>" }
time = { left = "<time>", right = "</time>" }
)toml";

// A site that writes the time before the sender needs a marker of its own:
// each record begins at its "<li", not at its sender.
TEST(Records, FollowTheMarkerAUserDefinitionGives) {
  const LoadedDefinition loaded = parse_definition("user", kUserSite, "user.toml");
  ASSERT_TRUE(loaded.definition) << describe(*loaded.error);
  const std::string page =
      "<li>not a record: outside the block</li><ol>"
      "<li><time>09:00</time> from=A; <p>一</p></li>"
      "<li class=\"empty\"></li>"
      "<li><time>08:00</time> from=B; <p>二</p></li></ol>";
  EXPECT_EQ(utf8_records(parse_records(*loaded.definition, gbk(page)).records),
            (std::vector<Expected>{{"A", "一", "09:00"}, {"B", "二", "08:00"}}));
}

// At most kMaxPageRecords, the first ones, and the page says there were more.
TEST(Records, StopAtTheBoundAndSaySo) {
  std::string inside;
  for (std::size_t i = 0; i <= kMaxPageRecords; ++i) {
    inside += chat_row(std::to_string(i), "c", "t");
  }
  const ParsedRecords parsed = parse_records(1, gbk(shared_chat_page(inside)));
  ASSERT_EQ(parsed.records.size(), kMaxPageRecords);
  EXPECT_TRUE(parsed.cut);
  EXPECT_EQ(utf8(parsed.records.front().source), "0");
  EXPECT_EQ(utf8(parsed.records.back().source), std::to_string(kMaxPageRecords - 1));
}

// Pages made to cost: a marker a million times, records of one byte, records
// with no field. Each gives what it holds and no more.
TEST(Records, HoldOnPagesMadeToCost) {
  SiteDefinition one_byte = built_in_definition(1);
  one_byte.message_layout.block.reset();
  one_byte.message_layout.records = "x";
  const ParsedRecords bare = parse_records(one_byte, Text(1'000'000, 'x'));
  EXPECT_TRUE(bare.records.empty());  // a million records, none holding a field
  EXPECT_FALSE(bare.cut);

  std::string markers = "<!--End Share-->";
  for (int i = 0; i < 200'000; ++i) {
    markers += "header-phone\">";
  }
  const ParsedRecords no_ends = parse_records(4, gbk(markers + "<!--End Share-->"));
  EXPECT_TRUE(no_ends.records.empty());  // no sender reaches its right marker

  const ParsedRecords many =
      parse_records(one_byte, Text(3 * kMaxPageRecords, 'x') + "<div class=\"header-phone\">A<");
  // Only the last record reaches a sender's right marker.
  ASSERT_EQ(many.records.size(), 1u);
  EXPECT_EQ(utf8(many.records.front().source), "A");
}

// What check says of a page: how many records, and which lack what.
TEST(Records, AreCountedAndTheirGapsNamedForCheck) {
  const MessagePageReading reading = read_message_page(
      built_in_definition(1),
      gbk(shared_chat_page(chat_row("A", "one", "1") + "<div class=\"header-phone\">B</div>\n" +
                           chat_row("C", "three", "3") +
                           "<div class=\"header-phone\">D</div><div class=\"msg-body\">4</div>")));
  EXPECT_TRUE(reading.all_found());
  EXPECT_EQ(reading.record_count, 4u);
  EXPECT_EQ(reading.incomplete_records,
            (std::vector<IncompleteRecord>{{2, {.sender = true}},
                                           {4, {.sender = true, .content = true}}}));
}

}  // namespace
}  // namespace sms::test
