// Finding the one-time code in real-shaped messages, as written and as the
// message runs deliver them with every space removed.

#include "codes/verification_code.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/codepage.h"
#include "text/primitives.h"

namespace sms::test {
namespace {

// The program's texts are code page 936; the cases are written in UTF-8.
Text gbk(const std::string& text) {
  return utf8_to_ansi(text);
}
std::string utf8(const Text& text) {
  return ansi_to_utf8(text);
}

struct CodeCase {
  const char* name;
  std::string content;  // UTF-8
  std::string code;     // "" when the message holds none
  // The code as the content writes it, when that differs from code.
  std::string written = {};
  // With every space removed, when that changes what is found.
  std::optional<std::string> code_without_spaces = std::nullopt;
};

// Failures name the row, not its bytes.
void PrintTo(const CodeCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<CodeCase> code_cases() {
  return {
      // --- keyword, then the code ------------------------------------------
      {"KeywordColonCode",
       "【云途出行】验证码：482913，您正在登录云途出行，5分钟内有效，请勿泄露给他人。", "482913"},
      {"KeywordIsCode", "【青橙商城】您的验证码是 730215，用于手机号注册，10分钟内有效。",
       "730215"},
      {"KeywordWeiCodeInLenticularBrackets", "【蓝鲸云盘】您的登录验证码为【5821】，3分钟内有效。",
       "5821"},
      {"CodeInSquareBrackets", "【橙子游戏】验证码[5839]，如非本人操作请忽略。", "5839"},
      {"KeywordParentheticalColonCode", "【火花直播】您的验证码（5分钟内有效）：314159，请勿泄露。",
       "314159"},
      {"DynamicPasswordSpacedCode", "【晴天银行】动态密码 731 508，用于快捷支付确认。", "731508",
       "731 508"},
      {"EightDigitsInTwoGroups", "Your Mossbyte code is 1234 5678", "12345678", "1234 5678"},
      {"KeywordGluedToSpacedCode", "【蓝鲸云盘】验证码315 862，请勿转发。", "315862", "315 862"},
      {"CheckCodeHyphenatedCode", "【锦鲤外卖】校验码123-456，请勿告诉他人。", "123456", "123-456"},
      {"IdeographicSpaceInsideCode", "【火花直播】认证码：403\u3000918，请在页面输入。", "403918",
       "403\u3000918"},
      {"FullWidthDigits", "【知了问答】验证码：８２７１３６，欢迎加入知了问答！", "827136",
       "８２７１３６"},
      {"TraditionalKeyword", "【港灣錢包】您的驗證碼為 902174，10分鐘內有效，請勿告訴他人。",
       "902174"},
      {"DynamicCode", "【晴天银行】动态码5521，您正在进行网上银行身份验证。", "5521"},
      {"SmsToken", "【晴天银行】短信口令 938271，请勿泄露。", "938271"},
      {"SecurityCodeKeepsLeadingZero", "【云途出行】安全码为063518，仅用于本次登录。", "063518"},
      {"RandomCode", "【蓝鲸云盘】本次随机码：7730，请在页面输入。", "7730"},
      {"ConfirmationCode", "【锦鲤外卖】确认码 2984，骑手送达时请出示。", "2984"},
      {"ActivationCodeLettersAndDigits", "【知了问答】您的激活码为：K7X9Q2，请在24小时内完成激活。",
       "K7X9Q2"},
      {"CodeThenValidityGluedOnceSpacesGo", "【墨竹阅读】验证码 1234 5分钟内有效", "1234"},
      {"FiveDigitCodeAfterKeyword", "【速达快递】您的取件验证码为 20461，请凭验证码到驿站取件。",
       "20461"},
      {"EnglishKeywordInChineseMessage", "【火花直播】code：66120，请在App内输入。", "66120"},

      // --- keywords of logins, authorisations and confirmations -----------
      {"LoginCode", "【云途出行】您的登录码为 482913，5分钟内有效，请勿泄露。", "482913"},
      {"LoginCodeAsOftenMisspelt", "【墨竹阅读】登陆码：7730，请勿告诉他人。", "7730"},
      {"SignInCode", "【火花直播】您的登入码是 305127。", "305127"},
      {"LoginCodeWordDaima", "Mossbyte 登录代码：52914。请勿将此代码提供给任何人。", "52914"},
      {"AccountSecurityCodeWordDaima", "Mossbyte 帐户安全代码：4821", "4821"},
      {"VerificationCodeWordDaima", "【青橙商城】您的验证代码为 640218。", "640218"},
      {"AuthorisationCode", "【蓝鲸云盘】授权码 560213，用于授权第三方应用登录，请勿告诉他人。",
       "560213"},
      {"CheckingCode", "【晴天银行】核验码 662019，您正在办理转账业务。", "662019"},
      {"CheckCodeAsOftenMisspelt", "【锦鲤外卖】效验码：2984，骑手送达时请出示。", "2984"},
      {"SmsCodeWord", "【橙子游戏】短信码：4417，请勿转发。", "4417"},
      {"ChineseOneTimePassword", "【晴天银行】您的一次性密码为 731508，请于5分钟内输入。",
       "731508"},
      {"DynamicToken", "【晴天银行】动态口令 593021，用于网银登录。", "593021"},
      {"TraditionalLoginCode", "【港灣錢包】登入碼：318204，請勿向任何人透露。", "318204"},
      {"TraditionalAuthorisationCode", "【港灣錢包】您的授權碼為 902174，10分鐘內有效。", "902174"},
      {"TraditionalCheckingCode", "【港灣銀行】核驗碼 270941，您正在進行轉賬。", "270941"},
      {"TraditionalOneTimePassword", "【港灣銀行】一次性密碼：682014，切勿向任何人透露。",
       "682014"},
      {"TraditionalSecurityCodeWordDaima", "Mossbyte 帳戶安全代碼：7391", "7391"},
      {"TraditionalDynamicToken", "【港灣銀行】動態口令 5521，用於網上銀行登入。", "5521"},

      // --- code, then the keyword ------------------------------------------
      {"CodeWeiYourKeyword", "【墨竹阅读】778604为您的验证码，请于5分钟内填写。", "778604"},
      {"CodeThenKeywordInParentheses", "【星河视频】661023（星河视频验证码），有效期5分钟。",
       "661023"},
      {"CodeShiYourLoginKeyword", "【云途出行】450923是您在云途出行的登录验证码，请勿泄露。",
       "450923"},
      {"EnglishCodeIsYourCode", "123456 is your Mossbyte code. Don't share it.", "123456"},
      {"ServicePrefixLeftOut", "G-318294 is your Mossbyte verification code.", "318294"},
      {"LettersAndDigitsBeforeKeyword", "【Mossbyte】A7K2M9 is your Mossbyte login code.",
       "A7K2M9"},

      // --- English ---------------------------------------------------------
      {"EnglishVerificationCodeIs",
       "Your Pixelmint verification code is 274915. It expires in 10 minutes.", "274915"},
      {"EnglishSpacesAlreadyRemoved", "Yourcodeis274915", "274915"},
      {"EnglishOtp", "Your OTP for login is 552901. Do not share it with anyone.", "552901"},
      {"EnglishPin", "Your Mossbyte PIN: 4096", "4096"},
      {"EnglishPasscode", "Use passcode 8817 to sign in to Mossbyte.", "8817"},
      {"EnglishOneTimePassword", "Your one-time password is 682014 and expires in 5 min.",
       "682014"},
      // Once spaces are gone the code runs into the app hash: no code rather
      // than "123456FA".
      {"AppHashAfterCode", "<#> Your Mossbyte code: 123456 FA+9qCX9VSu", "123456", {}, ""},
      {"EnglishSecurityCodeColon", "Mossbyte security code: 774193", "774193"},
      {"EnglishLettersAndDigits", "Your Mossbyte code is A1B2C3.", "A1B2C3"},
      {"EnglishPriceThenCode", "Your Mossbyte order total is $1,299.00. Confirmation code: 640218",
       "640218"},
      {"EnglishMaskedCardThenCode",
       "Card ending 4417 charged $25.00. Your security code is 813502.", "813502"},

      // --- traps beside a code ---------------------------------------------
      {"PriceBesideCode", "【锦鲤外卖】您的订单已支付￥38.50，取餐验证码 6612，请凭码取餐。",
       "6612"},
      {"MaskedCardAndAmountBesideCode",
       "【晴天银行】您尾号4417的储蓄卡正在进行快捷支付，金额1288.00元，验证码390245，5分钟内有效。",
       "390245"},
      {"ServiceNumberBesideCode", "【晴天银行】验证码 560019 ，如有疑问请致电 96811。", "560019"},
      {"MobileNumberBesideCode", "【云途出行】您正在使用 13812345678 登录，验证码 4821。", "4821"},
      {"DateAndTimeBesideCode", "【青橙商城】您于2024-05-01 12:30申请的验证码为 208146。",
       "208146"},
      {"ChineseDateBesideCode", "【橙子游戏】05月01日12:30，您的校验码为7391，请勿告诉他人。",
       "7391"},
      {"OrderNumberBesideCode", "【青橙商城】订单号123456的收货验证码为7788，请向快递员出示。",
       "7788"},
      {"InviteCodeBesideCode", "【知了问答】邀请码 AB12CD，验证码 905512，欢迎加入。", "905512"},

      // --- several candidates ----------------------------------------------
      {"BoundFourDigitsBeatNearSixDigits",
       "【晴天银行】验证码：4821，请在页面输入，另附流程编码 730016 无需理会。", "4821"},
      {"SixDigitsBeforeFourAtEqualDistance", "【晴天银行】动态码 4821。转账验证码 730016。",
       "730016"},
      {"DigitsBeforeLettersAndDigitsAtEqualDistance", "【知了问答】激活码 AB12，验证码 4821。",
       "4821"},

      // --- no code ----------------------------------------------------------
      {"BankTransactionWithoutKeyword",
       "【晴天银行】您尾号4417的储蓄卡于05月01日12:30支出人民币1,288.00元，余额35,610.25元。", ""},
      {"ParcelNoticeWithTrackingNumber",
       "【速达快递】您的快递已到达驿站，运单号SD1234567890，请于05月03日前取件，客服电话96811。",
       ""},
      {"KeywordWithoutCodeBesideMaskedPhone",
       "【云途出行】验证码已发送至您尾号5678的手机，请注意查收。", ""},
      {"MaskedPhoneAfterKeyword", "【云途出行】验证码已发送至 138****5678，请注意查收。", ""},
      {"OrderNumberBeforeKeyword", "【青橙商城】订单123456已签收，如需售后请使用验证码登录。", ""},
      {"ServiceNumberAfterKeyword", "【晴天银行】获取验证码请发送短信至 96811。", ""},
      {"ValidityPeriodOnly", "【墨竹阅读】验证码10分钟内有效，请勿泄露。", ""},
      {"PasswordIsNotAKeyword", "【蓝鲸云盘】您的初始密码为 583920，请及时修改。", ""},
      {"InviteCodeNearKeyword", "【知了问答】验证码已发送，邀请码 8823 可分享给好友。", ""},
      {"PickupCodeIsNotAKeyword", "【速达快递】您的包裹已到驿站，取件码 8823，请于今日取件。", ""},
      {"AmountNearKeyword", "【锦鲤外卖】安全码功能已开通，本单共计￥1288，感谢使用。", ""},
      {"YearNearKeyword", "【青橙商城】2024年度验证码服务升级公告", ""},
      {"CompactDateNearKeyword", "【青橙商城】本次验证码于20240501失效", ""},
      {"DateAndTimeOnly", "【青橙商城】验证码申请时间：2024-05-01 08:30:05", ""},
      // Two groups that make no code: which one is meant? Without its space
      // the delivered text holds one code.
      {"IrregularDigitGroups", "【青橙商城】您的登录验证码为 93 1846", "", {}, "931846"},
      {"TooLongAfterKeyword", "【青橙商城】验证码：1234567890", ""},
      {"SenderTagIsNotACode", "【AB12】您的验证码已发送，请查收。", ""},
      {"EnglishPasswordIsNotAKeyword", "Your new Mossbyte password is 583920.", ""},
      {"PromoCode", "Use promo code SAVE20 for 20% off your next Mossbyte ride.", ""},
      {"WordAndNumberAfterCode", "Use code SAVE2024 at checkout.", ""},
      {"TrackingCode", "Your tracking code is 58392017.", ""},
      {"OrderWithoutKeyword", "Your Mossbyte order 123456 has shipped.", ""},
      // Once the spaces are gone "order" is glued to the word before it; it
      // still names the number right after it.
      {"OrderNumberThenCodeLater",
       "Your Mossbyte order 482913 is confirmed. We will text you a code when it ships.", ""},
      {"OrderNumberWithHashThenCodeLater",
       "Thanks for your order #58213704. Your code for the courier follows soon.", ""},
      {"OrderNoThenCodeLater",
       "Mossbyte: your order no. 731508 is on its way. Show the code we send you on arrival.", ""},
      {"OrderNumberBeforeTheCode",
       "Your Mossbyte order 731508 is ready. Your pickup verification code is 2291.", "2291"},
      {"PasswordOfAnotherKindInChinese", "【蓝鲸云盘】您的新密码为 583920，登录码另行发送。", ""},
      {"PhoneNumberWithCountryCode",
       "Your verification code will be sent to +86 138 1234 5678 shortly.", ""},
      {"PhoneNumberGluedToCountryCode", "Your code was sent to +8613812345678.", ""},
      {"DurationGluedToLetters", "Your Mossbyte code expires in 10mins", ""},
      {"DecimalAfterKeyword", "验证码服务费 1288.50 元", ""},
  };
}

// The content's bytes at the code's span, as UTF-8.
std::string span_of(const Text& content, const VerificationCode& found) {
  EXPECT_LE(found.offset + found.length, content.size());
  return utf8(content.substr(found.offset, found.length));
}

std::string without_spaces(const std::string& utf8_text) {
  return utf8(remove_spaces(gbk(utf8_text)));
}

// The letters and digits of a span, full-width forms folded to ASCII.
std::string code_characters(const Text& span) {
  std::string characters;
  for (char16_t unit : ansi_to_utf16(span)) {
    if (unit >= 0xFF10 && unit <= 0xFF5A) {
      unit = static_cast<char16_t>(unit - 0xFEE0);
    }
    if ((unit >= '0' && unit <= '9') || (unit >= 'A' && unit <= 'Z') ||
        (unit >= 'a' && unit <= 'z')) {
      characters += static_cast<char>(unit);
    }
  }
  return characters;
}

class VerificationCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(VerificationCodes, AsWritten) {
  const CodeCase& c = GetParam();
  const Text content = gbk(c.content);
  ASSERT_EQ(utf8(content), c.content) << "the message must survive code page 936";
  const std::optional<VerificationCode> found = find_verification_code(content);
  if (c.code.empty()) {
    EXPECT_FALSE(found) << "found " << found->code;
    return;
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(found->code, c.code);
  EXPECT_EQ(span_of(content, *found), c.written.empty() ? c.code : c.written);
}

TEST_P(VerificationCodes, WithEverySpaceRemoved) {
  const CodeCase& c = GetParam();
  const Text content = remove_spaces(gbk(c.content));
  const std::string expected = c.code_without_spaces.value_or(c.code);
  const std::optional<VerificationCode> found = find_verification_code(content);
  if (expected.empty()) {
    EXPECT_FALSE(found) << "found " << found->code << " in " << utf8(content);
    return;
  }
  ASSERT_TRUE(found) << utf8(content);
  EXPECT_EQ(found->code, expected);
  EXPECT_EQ(span_of(content, *found), without_spaces(c.written.empty() ? expected : c.written));
}

INSTANTIATE_TEST_SUITE_P(Messages, VerificationCodes, ::testing::ValuesIn(code_cases()),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(VerificationCode, SpanCountsTheBytesOfTheContentAsItStands) {
  // Two-byte characters before the code and inside it move the offset and
  // widen the span.
  const Text content = gbk("验证码：１２３ ４５６");
  const std::optional<VerificationCode> found = find_verification_code(content);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, (VerificationCode{"123456", 8, 13}));
}

TEST(VerificationCode, EmptyContentHoldsNoCode) {
  EXPECT_FALSE(find_verification_code(""));
  EXPECT_FALSE(find_verification_code(gbk("验证码")));
}

TEST(VerificationCode, CutContentNeverGivesASpanOutsideIt) {
  // Every prefix of every message, lead bytes without their trail byte
  // included: a code found always stands in the bytes its span covers.
  for (const CodeCase& c : code_cases()) {
    const Text content = gbk(c.content);
    for (std::size_t size = 0; size <= content.size(); ++size) {
      const Text cut = content.substr(0, size);
      const std::optional<VerificationCode> found = find_verification_code(cut);
      if (!found) {
        continue;
      }
      ASSERT_LE(found->offset + found->length, cut.size()) << c.name << " cut at " << size;
      EXPECT_EQ(code_characters(cut.substr(found->offset, found->length)), found->code)
          << c.name << " cut at " << size;
    }
  }
}

}  // namespace
}  // namespace sms::test
