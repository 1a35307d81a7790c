// Which messages count for someone waiting for one service's text.

#include "codes/message_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/codepage.h"
#include "text/folding.h"

namespace sms::test {
namespace {

struct FilterCase {
  const char* name;
  std::string wanted;   // UTF-8
  std::string source;   // UTF-8
  std::string content;  // UTF-8
  bool counts;
};

TEST(MessageFilter, ServiceSenderOrContentHoldsTheTextWhateverItsCaseAndWidth) {
  const std::vector<FilterCase> cases{
      {"nothing wanted", "", "1069", "anything", true},
      {"service in a tag", "云途出行", "1069", "【云途出行】验证码 482913", true},
      {"leading English name", "telegram", "+4478", "Telegram code 52914", true},
      {"sender", "10690", "106903", "验证码 4821", true},
      {"upper case wanted", "TELEGRAM", "+4478", "Telegram code 52914", true},
      {"full-width content", "telegram", "+4478", "Ｔｅｌｅｇｒａｍ code 52914", true},
      {"full-width wanted", "ｔｅｌｅｇｒａｍ", "+4478", "TELEGRAM code 52914", true},
      {"traditional is not simplified", "云途", "1069", "【雲途出行】驗證碼 482913", false},
      {"someone else's code", "Telegram", "1069", "【云途出行】验证码 482913", false},
      {"a part of a word", "gram", "+4478", "Telegram code 52914", true},
      {"Greek letters fold too", "σ", "1069", "ΚΩΔΙΚΟΣ 4821", true},
  };
  for (const FilterCase& c : cases) {
    EXPECT_EQ(
        message_is_from(utf8_to_ansi(c.wanted), utf8_to_ansi(c.source), utf8_to_ansi(c.content)),
        c.counts)
        << c.name;
  }
}

TEST(Folding, CaseAndWidthFoldToOneForm) {
  EXPECT_EQ(fold_case_and_width(utf8_to_ansi("ＡｂＣ１２３")), u"abc123");
  EXPECT_EQ(fold_case_and_width(utf8_to_ansi("验证码")), u"验证码");
  EXPECT_EQ(fold_case_and_width(""), u"");
}

}  // namespace
}  // namespace sms::test
