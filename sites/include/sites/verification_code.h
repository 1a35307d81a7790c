#pragma once

// Finding the one-time code in a message's content.
//
// The rules, in short:
// - A code needs a keyword near it: 验证码, 校验码, 确认码, 激活码, 动态码,
//   动态密码, 短信口令, 随机码, 认证码, 安全码 (and their traditional forms), or
//   "code", "OTP", "PIN", "one-time password" (so also "verification code",
//   "security code", "passcode").
//   The code may follow the keyword ("验证码：123456", "code is 123456") or come
//   before it ("778604为您的验证码", "123456 is your code").
// - A code is 4 to 8 digits, or 4 to 8 upper-case letters and digits with at
//   least one digit; "731 508" and "123-456" are one code, and a service prefix
//   such as "G-" is left out. Chinese characters and punctuation end a code.
// - Numbers that say what they are never count: dates and times, amounts of
//   money, phone and service numbers, masked account numbers (尾号1234),
//   validity periods (5分钟), and numbers named by another label (订单号,
//   运单号, 取件码, 密码, "order", "promo code", "password").
// - Of several codes, the one tied most closely to a keyword wins, then 6
//   digits before 4, digits before letters and digits.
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
