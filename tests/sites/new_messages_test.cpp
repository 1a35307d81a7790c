// The one rule of what is new on a number's page, poll after poll.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sites/new_messages.h"
#include "support/case_name.h"
#include "support/site_test_support.h"

namespace sms::test {
namespace {

// A message written "sender|content|time".
Message message(const std::string& text) {
  const std::size_t first = text.find('|');
  const std::size_t second = text.find('|', first + 1);
  return {gbk(text.substr(0, first)), gbk(text.substr(first + 1, second - first - 1)),
          gbk(text.substr(second + 1))};
}

std::vector<Message> page(const std::vector<std::string>& newest_first) {
  std::vector<Message> records;
  for (const std::string& text : newest_first) {
    records.push_back(message(text));
  }
  return records;
}

std::vector<std::string> texts(const std::vector<Message>& messages) {
  std::vector<std::string> out;
  for (const Message& m : messages) {
    out.push_back(utf8(m.source) + "|" + utf8(m.content) + "|" + utf8(m.time));
  }
  return out;
}

struct Poll {
  std::string number = "17000000001";
  std::vector<std::string> page{};      // newest first
  std::vector<std::string> expected{};  // what is new, oldest first
};

struct NewMessagesCase {
  std::string name;
  std::vector<Poll> polls;
};

void PrintTo(const NewMessagesCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<NewMessagesCase> cases() {
  return {
      {"everything_is_old_at_the_first_fetch", {{.page = {"A|1|t", "B|2|t"}, .expected = {}}}},
      {"two_in_one_tick_both_oldest_first",
       {{.page = {"A|1|t"}},
        {.page = {"C|3|t", "B|2|t", "A|1|t"}, .expected = {"B|2|t", "C|3|t"}},
        {.page = {"C|3|t", "B|2|t", "A|1|t"}, .expected = {}}}},
      {"a_relative_time_rewritten_is_no_new_message",
       {{.page = {"A|1|刚刚"}},
        {.page = {"A|1|1分钟前"}, .expected = {}},
        {.page = {"B|2|刚刚", "A|1|2分钟前"}, .expected = {"B|2|刚刚"}}}},
      {"a_message_dropped_and_shown_again_is_not_new",
       {{.page = {"B|2|t", "A|1|t"}},
        {.page = {"B|2|t"}, .expected = {}},
        {.page = {"B|2|t", "A|1|t"}, .expected = {}}}},
      {"the_same_text_twice_on_one_page_is_new_once",
       {{.page = {"A|1|t"}}, {.page = {"B|2|t2", "B|2|t1", "A|1|t"}, .expected = {"B|2|t1"}}}},
      {"another_number_starts_over",
       {{.page = {"A|1|t"}},
        {.number = "17000000002", .page = {"B|2|t"}, .expected = {}},
        {.number = "17000000002", .page = {"C|3|t", "B|2|t"}, .expected = {"C|3|t"}}}},
      {"sender_and_content_tell_messages_apart",
       {{.page = {"A|1|t"}},
        {.page = {"A|2|t", "B|1|t", "A|1|t"}, .expected = {"B|1|t", "A|2|t"}}}},
  };
}

class NewMessagesRule : public testing::TestWithParam<NewMessagesCase> {};

TEST_P(NewMessagesRule, TellsEachPollWhatIsNew) {
  NewMessages rule;
  int poll_number = 0;
  for (const Poll& poll : GetParam().polls) {
    SCOPED_TRACE(++poll_number);
    EXPECT_EQ(texts(rule.take("interface1", gbk(poll.number), page(poll.page))), poll.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Polls, NewMessagesRule, testing::ValuesIn(cases()), CaseName());

TEST(NewMessagesRule, StartsOverOnARestartAndForAnotherSite) {
  NewMessages rule;
  EXPECT_FALSE(rule.started());
  rule.take("interface1", "1", page({"A|1|t"}));
  EXPECT_TRUE(rule.started());
  EXPECT_TRUE(rule.take("interface2", "1", page({"B|2|t", "A|1|t"})).empty());
  EXPECT_EQ(texts(rule.take("interface2", "1", page({"C|3|t", "B|2|t"}))),
            std::vector<std::string>{"C|3|t"});
  rule.restart();
  EXPECT_FALSE(rule.started());
  EXPECT_TRUE(rule.take("interface2", "1", page({"D|4|t"})).empty());
}

}  // namespace
}  // namespace sms::test
