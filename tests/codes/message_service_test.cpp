// The service a message comes from, read from its signature, on real-shaped
// messages as written and as interface 1 delivers them with every space
// removed.

#include "codes/message_service.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/codepage.h"
#include "text/primitives.h"

namespace sms::test {
namespace {

struct ServiceCase {
  const char* name;
  std::string content;  // UTF-8
  std::string service;  // "" when the message names none
  // With every space removed, when that changes what is found.
  std::optional<std::string> service_without_spaces = std::nullopt;
};

void PrintTo(const ServiceCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<ServiceCase> service_cases() {
  return {
      // --- a tag at the start or the end -----------------------------------
      {"TagAtTheStart", "【云途出行】验证码：482913，您正在登录云途出行，5分钟内有效。",
       "云途出行"},
      {"TagAtTheEnd", "您的验证码是730215，10分钟内有效，请勿泄露。【青橙商城】", "青橙商城"},
      {"TagAtTheEndThenALineBreak", "验证码 5821，3分钟内有效。【蓝鲸云盘】\r\n", "蓝鲸云盘"},
      {"TraditionalTag", "【港灣錢包】您的驗證碼為 902174，10分鐘內有效。", "港灣錢包"},
      {"SquareBracketsInEnglish", "[Mossbyte] Your verification code is 274915.", "Mossbyte",
       "Mossbyte"},
      {"FullWidthSquareBrackets", "［橙子游戏］验证码5839，如非本人操作请忽略。", "橙子游戏"},
      {"TagWithLettersAndDigits", "【58同城】您的验证码为 4417。", "58同城"},
      {"TagOfTwoWords", "[Mossbyte Pay] Your code is 731508", "Mossbyte Pay", "MossbytePay"},
      {"SpacesInsideTheTag", "【 墨竹阅读 】778604为您的验证码。", "墨竹阅读"},
      {"PhoneMarkBeforeTheTag", "<#>【火花直播】验证码 314159 FA+9qCX9VSu", "火花直播"},

      // --- traps: tags that name no one ------------------------------------
      {"TagHoldingTheCodeAtTheStart", "【5821】是您的登录验证码，请勿泄露。", ""},
      {"TagHoldingTheCodeAtTheEnd", "您的登录验证码为【730016】", ""},
      {"TagHoldingLettersAndDigits", "【K7X9Q2】为您的激活码", ""},
      {"TagHoldingAnAmount", "【￥38.50】您的订单已支付，取餐验证码 6612。", ""},
      {"TagHoldingAnAmountInYuan", "您本次消费【1288元】，验证码390245。", ""},
      {"TagHoldingADecimal", "您的余额为 【35.20】", ""},
      {"TagHoldingThePartOfALongMessage", "[1/2] Your Mossbyte code is 552901", ""},
      {"BracketsInTheMiddle", "您的登录验证码为【5821】，3分钟内有效，请勿告诉他人。", ""},
      {"NameInBracketsInTheMiddle", "欢迎使用【星河视频】，您的验证码为661023，有效期5分钟。", ""},
      {"TwoTagsTheFirstAName", "【云途出行】【验证码】482913，5分钟内有效。", "云途出行"},
      {"TwoTagsTheFirstGeneric", "【验证码】【晴天银行】动态码5521，请勿泄露。", "晴天银行"},
      {"GenericTagAtTheStartNameAtTheEnd", "【通知】您的验证码为 208146。【青橙商城】", "青橙商城"},
      {"TagsAtBothEnds", "【锦鲤外卖】确认码 2984，骑手送达时请出示。【速达快递】", "锦鲤外卖"},
      {"GenericTagOnly", "【温馨提示】您的验证码为 208146。", ""},
      {"EnglishGenericTag", "[Alert] Your code is 4821", ""},
      {"ASentenceInBrackets", "【请勿泄露，谨防诈骗】验证码 4821", ""},
      {"EmptyTag", "【】验证码 4821", ""},
      {"MarkupInTheTag", "【<a href=x>云途</a>】验证码 4821", ""},
      {"UnclosedTag", "【云途出行 验证码 4821", ""},
      {"NoSignatureAtAll", "验证码 4821，5分钟内有效。", ""},
      {"Empty", "", ""},

      // --- English: a leading name -----------------------------------------
      {"NameAndColon", "Amazon: Your code is 123456. Don't share it.", "Amazon"},
      {"NameThenCode", "Telegram code 12345. Do not give this code to anyone.", "Telegram"},
      {"CamelCaseNameThenCode", "WhatsApp code 123-456. Don't share this code with others.",
       "WhatsApp"},
      {"NameThenQualifiedCode", "Mossbyte security code: 774193", "Mossbyte"},
      {"NameThenTwoQualifiers", "Pixelmint account security code: 4821", "Pixelmint"},
      {"NameThenPin", "Mossbyte PIN: 4096", "Mossbyte"},
      {"NameThenOtp", "Pixelmint OTP 552901 for your login.", "Pixelmint"},
      {"YourNameCode", "Your Uber code: 1234. Reply STOP to unsubscribe.", "Uber"},
      {"YourNameVerificationCode",
       "Your Pixelmint verification code is 274915. It expires in 10 minutes.", "Pixelmint"},
      {"TwoWordNameAndColon", "Steam Guard: your login code is X7Y2Z", "Steam Guard", "SteamGuard"},
      {"NameWithAnAmpersand", "AT&T: Your one-time passcode is 583920", "AT&T"},
      {"NameWithLowerCaseFirst", "eBay: 731508 is your security code", "eBay"},
      {"PhoneMarkBeforeTheName", "<#> Your Mossbyte code: 123456 FA+9qCX9VSu", "Mossbyte"},
      {"NameAlreadyGlued", "Telegramcode:52914", "Telegram"},

      // --- English traps ---------------------------------------------------
      {"YourCodeIs", "Your code is 274915", ""},
      {"YourVerificationCode", "Your verification code is 274915", ""},
      {"OtpFirst", "OTP: 552901. Valid for 5 minutes.", ""},
      {"CodeFirst", "Code: 4821", ""},
      {"UsePasscode", "Use passcode 8817 to sign in to Mossbyte.", ""},
      {"UsePromoCode", "Use promo code SAVE20 for 20% off your next Mossbyte ride.", ""},
      {"YourTrackingCode", "Your tracking code is 58392017.", ""},
      {"NumberFirst", "123456 is your Mossbyte code. Don't share it.", ""},
      {"ServicePrefixFirst", "G-318294 is your Mossbyte verification code.", ""},
      {"SentenceBeforeColon", "Dear customer: your code is 4821", ""},
      {"NoteColon", "Note: your Mossbyte code is 4821", ""},
      {"GreetingWithComma", "Hi Anna, your Mossbyte code is 4821", ""},
      {"CardEnding", "Card ending 4417 charged $25.00. Your security code is 813502.", ""},
      {"OrderShipped", "Your Mossbyte order 123456 has shipped.", ""},
      {"NoNameBeforeCode", "Your new code is 4821", ""},
      {"ChineseMessageWithEnglishName", "Telegram 登录代码：52914。请勿将此代码提供给任何人。", ""},
  };
}

std::string service_of(const std::string& utf8_content) {
  const std::optional<Text> found = find_service(utf8_to_ansi(utf8_content));
  return found ? ansi_to_utf8(*found) : std::string();
}

class Services : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(Services, AsWritten) {
  const ServiceCase& c = GetParam();
  ASSERT_EQ(ansi_to_utf8(utf8_to_ansi(c.content)), c.content) << "must survive code page 936";
  EXPECT_EQ(service_of(c.content), c.service);
}

TEST_P(Services, WithEverySpaceRemoved) {
  const ServiceCase& c = GetParam();
  const std::string glued = ansi_to_utf8(remove_spaces(utf8_to_ansi(c.content)));
  EXPECT_EQ(service_of(glued), c.service_without_spaces.value_or(c.service)) << glued;
}

INSTANTIATE_TEST_SUITE_P(Messages, Services, ::testing::ValuesIn(service_cases()),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(MessageService, TheNameIsTheContentsOwnBytes) {
  // Full-width letters are read as letters but given back as written.
  const Text content = utf8_to_ansi("【Ｍｏｓｓｂｙｔｅ】验证码 4821");
  const std::optional<Text> found = find_service(content);
  ASSERT_TRUE(found);
  EXPECT_EQ(ansi_to_utf8(*found), "Ｍｏｓｓｂｙｔｅ");
  EXPECT_NE(content.find(*found), std::string::npos);
}

}  // namespace
}  // namespace sms::test
