#pragma once

// The service a message comes from, read from its signature.
//
// - A tag in 【】 or [] at the start of the content, else at its end: "【云途出行】
//   验证码…", "…请勿泄露。【云途出行】", "[Mossbyte] Your code…". Of several
//   tags in a row the first that names something is taken; a tag that is a
//   generic word (【验证码】, 【通知】, "[Alert]"), holds the message's code, an
//   amount, a number alone or a sentence names no service.
// - Else, in a message without Chinese, a name leading into a colon or into
//   the word "code" (also "OTP", "PIN"): "Amazon: Your code is…", "Telegram
//   code 12345", "Mossbyte security code: 774193", "Your Uber code is…", and
//   the same with every space removed ("Telegramcode12345").
// - Else none: a name in the middle of a sentence is not taken for one.

#include <optional>

#include "text/types.h"

namespace sms {

// The service's name as the content writes it (code page 936), trimmed.
std::optional<Text> find_service(const Text& content);

}  // namespace sms
