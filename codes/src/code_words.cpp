#include "code_words.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace sms::code_finder {
namespace {

using namespace std::string_view_literals;

// Verification, checking, confirmation, activation; logins, authorisations;
// dynamic and one-time passwords; each in simplified and traditional form,
// with the misspellings services really send (登陆码, 效验码).
constexpr std::array kChineseKeywords{
    U"验证码"sv,     U"驗證碼"sv,   U"校验码"sv,   U"校驗碼"sv,   U"效验码"sv,   U"效驗碼"sv,
    U"核验码"sv,     U"核驗碼"sv,   U"确认码"sv,   U"確認碼"sv,   U"激活码"sv,   U"激活碼"sv,
    U"认证码"sv,     U"認證碼"sv,   U"安全码"sv,   U"安全碼"sv,   U"随机码"sv,   U"隨機碼"sv,
    U"动态码"sv,     U"動態碼"sv,   U"登录码"sv,   U"登錄碼"sv,   U"登陆码"sv,   U"登陸碼"sv,
    U"登入码"sv,     U"登入碼"sv,   U"授权码"sv,   U"授權碼"sv,   U"短信码"sv,   U"簡訊碼"sv,
    U"短訊碼"sv,     U"验证代码"sv, U"驗證代碼"sv, U"安全代码"sv, U"安全代碼"sv, U"登录代码"sv,
    U"登錄代碼"sv,   U"登入代码"sv, U"登入代碼"sv, U"动态密码"sv, U"動態密碼"sv, U"一次性密码"sv,
    U"一次性密碼"sv, U"动态口令"sv, U"動態口令"sv, U"短信口令"sv, U"簡訊口令"sv, U"短訊口令"sv,
};

// Labels of numbers that are not codes: accounts and cards, orders and
// parcels, phones and service lines, money. "号" alone covers the many
// "...号" (编号, 工号, 房号 ...).
constexpr std::array kChineseLabels{
    U"尾号"sv, U"尾號"sv, U"末四位"sv, U"后四位"sv, U"後四位"sv, U"卡号"sv,   U"卡號"sv,
    U"账号"sv, U"賬號"sv, U"帳號"sv,   U"账户"sv,   U"賬戶"sv,   U"帳戶"sv,   U"订单"sv,
    U"訂單"sv, U"单号"sv, U"單號"sv,   U"运单"sv,   U"運單"sv,   U"快递"sv,   U"快遞"sv,
    U"物流"sv, U"流水"sv, U"会员"sv,   U"會員"sv,   U"房间"sv,   U"房間"sv,   U"座位"sv,
    U"车次"sv, U"車次"sv, U"航班"sv,   U"手机"sv,   U"手機"sv,   U"号"sv,     U"號"sv,
    U"电话"sv, U"電話"sv, U"致电"sv,   U"致電"sv,   U"拨打"sv,   U"撥打"sv,   U"热线"sv,
    U"熱線"sv, U"客服"sv, U"联系"sv,   U"聯繫"sv,   U"聯系"sv,   U"咨询"sv,   U"諮詢"sv,
    U"回复"sv, U"回覆"sv, U"发送"sv,   U"發送"sv,   U"金额"sv,   U"金額"sv,   U"余额"sv,
    U"餘額"sv, U"价格"sv, U"價格"sv,   U"售价"sv,   U"售價"sv,   U"消费"sv,   U"消費"sv,
    U"支出"sv, U"收入"sv, U"存入"sv,   U"转入"sv,   U"轉入"sv,   U"转出"sv,   U"轉出"sv,
    U"转账"sv, U"轉賬"sv, U"轉帳"sv,   U"还款"sv,   U"還款"sv,   U"扣款"sv,   U"付款"sv,
    U"支付"sv, U"充值"sv, U"退款"sv,   U"合计"sv,   U"合計"sv,   U"共计"sv,   U"共計"sv,
    U"总计"sv, U"總計"sv, U"积分"sv,   U"積分"sv,   U"人民币"sv, U"人民幣"sv,
};

constexpr std::array kEnglishLabels{
    U"order"sv, U"tracking"sv, U"ref"sv,     U"reference"sv, U"account"sv,     U"acct"sv,
    U"card"sv,  U"ending"sv,   U"ends"sv,    U"tail"sv,      U"call"sv,        U"dial"sv,
    U"phone"sv, U"tel"sv,      U"mobile"sv,  U"hotline"sv,   U"contact"sv,     U"reply"sv,
    U"id"sv,    U"invoice"sv,  U"txn"sv,     U"ticket"sv,    U"transaction"sv, U"flight"sv,
    U"room"sv,  U"seat"sv,     U"amount"sv,  U"balance"sv,   U"total"sv,       U"price"sv,
    U"paid"sv,  U"pay"sv,      U"payment"sv, U"member"sv,    U"points"sv,      U"rmb"sv,
    U"cny"sv,   U"usd"sv,      U"hkd"sv,     U"eur"sv,
};

// Words before "code" that make it some other code.
constexpr std::array kForeignCodeQualifiers{
    U"promo"sv,    U"promotion"sv, U"promotional"sv, U"coupon"sv,   U"discount"sv, U"gift"sv,
    U"referral"sv, U"invite"sv,    U"invitation"sv,  U"zip"sv,      U"post"sv,     U"postal"sv,
    U"area"sv,     U"country"sv,   U"error"sv,       U"bar"sv,      U"qr"sv,       U"source"sv,
    U"voucher"sv,  U"redeem"sv,    U"redemption"sv,  U"tracking"sv, U"pickup"sv,   U"order"sv,
    U"product"sv,  U"shipping"sv,  U"reference"sv,   U"dress"sv,    U"status"sv,   U"response"sv,
};

bool is_code_glyph(char32_t c) {
  return c == U'码' || c == U'碼';
}

// "OTP" and "PIN": upper case inside glued text ("YourPINis1234"), any case as
// a word of its own ("pin: 1234"); never inside a longer upper-case word
// ("SHOPPING").
bool short_keyword_at(const Glyphs& glyphs, std::size_t i, std::u32string_view word) {
  if (!matches_at(glyphs, i, word, true)) {
    return false;
  }
  const char32_t left = before(glyphs, i);
  const char32_t right = at(glyphs, i + word.size());
  const bool upper =
      is_upper(glyphs[i].ch) && is_upper(glyphs[i + 1].ch) && is_upper(glyphs[i + 2].ch);
  if (upper) {
    return !is_upper(left) && !is_upper(right);
  }
  return !is_letter(left) && !is_letter(right);
}

// Whether a number follows index i at once, or after the filler of "#123",
// "no. 123", "number: 123".
bool number_follows(const Glyphs& glyphs, std::size_t i) {
  for (std::u32string_view filler : {U"number"sv, U"num"sv, U"no"sv, U"nr"sv}) {
    if (matches_at(glyphs, i, filler, true)) {
      i += filler.size();
      break;
    }
  }
  while (i < glyphs.size() && (glyphs[i].ch == U' ' || glyphs[i].ch == U'.' ||
                               glyphs[i].ch == U'#' || glyphs[i].ch == U':')) {
    ++i;
  }
  return is_digit(at(glyphs, i));
}

// An English label starts a word: after a non-letter, or as the capital of a
// word glued to a lower-case one ("YourOrder"). Short ones also end one, so
// "valid" holds no "id". Once the spaces are gone a label is glued to the
// word before it ("yourorder482913"): a long one still counts there when a
// number follows it at once.
bool english_label_at(const Glyphs& glyphs, std::size_t i, std::u32string_view word) {
  if (!matches_at(glyphs, i, word, true)) {
    return false;
  }
  const char32_t left = before(glyphs, i);
  const bool starts_word = !is_letter(left) || (is_lower(left) && is_upper(glyphs[i].ch));
  if (!starts_word) {
    return word.size() > 3 && number_follows(glyphs, i + word.size());
  }
  return word.size() > 3 || !is_lower(at(glyphs, i + word.size()));
}

bool foreign_code_qualified(const Glyphs& glyphs, std::size_t code_begin) {
  return std::any_of(kForeignCodeQualifiers.begin(), kForeignCodeQualifiers.end(),
                     [&](std::u32string_view qualifier) {
                       return letters_end_with(glyphs, code_begin, qualifier);
                     });
}

}  // namespace

std::vector<WordHit> find_words(const Glyphs& glyphs) {
  std::vector<WordHit> hits;
  std::vector<bool> in_keyword(glyphs.size(), false);
  const auto add = [&](std::size_t begin, std::size_t length, bool keyword) {
    hits.push_back({{begin, begin + length}, keyword});
    if (keyword) {
      std::fill_n(in_keyword.begin() + static_cast<std::ptrdiff_t>(begin), length, true);
    }
  };

  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const char32_t c = glyphs[i].ch;
    if (c >= 0x80) {
      for (std::u32string_view word : kChineseKeywords) {
        if (word[0] == c && matches_at(glyphs, i, word, false)) {
          add(i, word.size(), true);
        }
      }
      for (std::u32string_view word : kChineseLabels) {
        if (word[0] == c && matches_at(glyphs, i, word, false)) {
          add(i, word.size(), false);
        }
      }
      continue;
    }
    if (!is_letter(c)) {
      continue;
    }
    // "code" also inside glued text ("Yourcodeis274915", "verificationcode").
    if (matches_at(glyphs, i, U"code", true)) {
      add(i, 4, !foreign_code_qualified(glyphs, i));
    }
    // A one-time password is what "OTP" stands for; any other password is
    // not a code to hand on.
    if (matches_at(glyphs, i, U"password", true)) {
      add(i, 8, letters_end_with(glyphs, i, U"onetime"));
    }
    for (std::u32string_view word : {U"otp"sv, U"pin"sv}) {
      if (short_keyword_at(glyphs, i, word)) {
        add(i, word.size(), true);
      }
    }
    for (std::u32string_view word : kEnglishLabels) {
      if (word[0] == to_lower(c) && english_label_at(glyphs, i, word)) {
        add(i, word.size(), false);
      }
    }
  }

  // Any other "码" names a code of another kind: 取件码, 邀请码, 优惠码, 密码.
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (is_code_glyph(glyphs[i].ch) && !in_keyword[i]) {
      add(i, 1, false);
    }
  }
  std::sort(hits.begin(), hits.end(),
            [](const WordHit& a, const WordHit& b) { return a.span.begin < b.span.begin; });
  return hits;
}

}  // namespace sms::code_finder
