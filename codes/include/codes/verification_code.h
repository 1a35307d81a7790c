#pragma once

// Finding the one-time code in a message's content.
//
// The rules, in short:
// - A code needs a keyword near it: 验证码, 校验码 (效验码), 核验码, 确认码,
//   激活码, 认证码, 安全码, 随机码, 动态码, 登录码 (登陆码, 登入码), 授权码,
//   短信码, 验证代码, 安全代码, 登录代码, 动态密码, 一次性密码, 动态口令,
//   短信口令 (and their traditional forms), or "code", "OTP", "PIN",
//   "one-time password" (so also "verification code", "security code",
//   "passcode"). The code may follow the keyword ("验证码：123456", "code is
//   123456") or come before it ("778604为您的验证码", "123456 is your code").
// - A code is 4 to 8 digits, or 4 to 8 capitals and digits with a digit and no
//   run of four letters ("SAVE20" is a word). "731 508", "1234 5678" and
//   "123-456" are one code; a service prefix such as "G-" is left out.
//   Chinese characters and punctuation end a code.
// - Numbers that say what they are never count: dates and times, amounts of
//   money, phone and service numbers, masked numbers (尾号1234, 138****5678),
//   validity periods (5分钟), and numbers a label names more closely than any
//   keyword (订单号, 运单号, 取件码, 密码, "order", "promo code", "password";
//   a label glued to the word before it once the spaces are gone,
//   "yourorder482913", still names the number right after it).
// - A code tied to its keyword comes before one merely near it (some twenty
//   words away at most): tied when the words between end in 是, 为, "is" or a
//   colon (keyword first) or start with them or a bracket (code first), with
//   no sentence end between, or are only brackets and such. Then the nearer
//   one wins, then 6 digits before 4, digits before letters and digits.
//   Letters and digits, and numbers shaped like service numbers or years,
//   count only when tied.
// - Text whose spaces were removed reads the same ("Yourcodeis274915").
// A doubtful number gives no code: a wrong code is worse than none.

#include <cstddef>
#include <optional>

#include "text/types.h"

namespace sms {

struct VerificationCode {
  // The code alone, ASCII, separators and prefix removed: "731508".
  Text code;
  // Where the code's span begins in the content (0-based byte offset), and the
  // bytes it takes there as written ("731 508": 7, full-width digits: 2 each).
  std::size_t offset = 0;
  std::size_t length = 0;
  bool operator==(const VerificationCode&) const = default;
};

// content: a message's content in code page 936, as the message runs give it.
std::optional<VerificationCode> find_verification_code(const Text& content);

}  // namespace sms
