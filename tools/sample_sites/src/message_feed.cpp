#include "sample_sites/message_feed.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <set>
#include <stdexcept>
#include <string_view>

namespace sms::sample {
namespace {

using namespace std::chrono_literals;

// How many messages each number already holds when the feed starts.
constexpr std::int64_t kInitialMessages = 6;
// Spacing of those messages when no new ones arrive.
constexpr auto kQuietSpacing = std::chrono::minutes(7);

// The last count is a multiple of kIndexPageCount so that the index pages fill evenly. One random
// sequence draws all the lists in this order, so changing a count also changes the numbers of the
// interfaces after it.
constexpr std::array<int, kSiteCount> kNumberCounts{24, 16, 20, kIndexPageCount * 6};

// Prefixes of the virtual-operator and ordinary mobile ranges such sites use.
constexpr std::array<std::string_view, 9> kPrefixes{"170", "171", "162", "165", "167",
                                                    "192", "173", "184", "147"};

// How a message writes its code.
enum class CodeForm {
  none,                // a notice without a code
  digits,              // 4 to 6 digits
  spaced,              // "731 508"
  hyphenated,          // "123-456"
  full_width,          // "８２７１３６"
  letters_and_digits,  // "K7X9Q2"
};

struct Sender {
  std::string_view number;
  // "{code}" marks where the verification code goes.
  std::string_view text;
  // Entries in the table that name no form get plain digits.
  CodeForm form = CodeForm::digits;
};

// Made-up services with made-up short codes. Their messages put the code
// before or after its keyword, in several forms, beside prices, dates, card
// and phone numbers; a few hold no code at all.
constexpr std::array<Sender, 26> kSenders{{
    {"1069051673214",
     "【云途出行】验证码{code}，您正在登录云途出行，5分钟内有效，请勿泄露给他人。"},
    {"10690329118",
     "【青橙商城】您的验证码是{code}，用于手机号注册，10分钟内有效。如非本人操作，请忽略本短信。"},
    {"106980095566",
     "【星河视频】{code}（星河视频验证码），有效期5分钟。工作人员不会向你索要，请勿泄露。"},
    {"10655059961", "【墨竹阅读】验证码 {code} ，您正在绑定手机号，请在 5 分钟内完成验证。"},
    {"1069070088", "【锦鲤外卖】验证码：{code}，您正在使用短信验证码登录，请勿告诉他人！"},
    {"106575261108",
     "【蓝鲸云盘】您的登录验证码为{code}，3分钟内有效。若非本人操作，请及时修改密码。"},
    {"1069095503",
     "【晴天银行】动态验证码{code}，您正在进行网上银行身份验证，切勿将验证码告知他人。"},
    {"1069013315", "【知了问答】验证码{code}，欢迎加入知了问答！验证码15分钟内有效。"},
    {"106550101955",
     "【速达快递】您的取件验证码为{code}，请凭验证码到驿站取件，如有疑问请致电客服。"},
    {"10691288", "【Pixelmint】Your verification code is {code}. It expires in 10 minutes."},
    {"1069088866", "【橙子游戏】验证码{code}，您正在注册橙子游戏账号，如非本人操作请忽略。"},
    {"10690700511", "【火花直播】验证码为：{code}，您正在进行实名认证，有效期10分钟。"},
    {"10690512", "【Mossbyte】G-{code} is your Mossbyte verification code."},
    {"106900213", "【Mossbyte】{code} is your Mossbyte login code. Do not share it with anyone."},
    {"10698800123", "【墨竹阅读】{code}为您的验证码，请于5分钟内填写。"},
    {"106575261109", "【蓝鲸云盘】登录验证码 {code}，请勿转发。", CodeForm::spaced},
    {"1069095504", "【晴天银行】动态密码 {code}，用于快捷支付确认，5分钟内有效。",
     CodeForm::hyphenated},
    {"1069013316", "【知了问答】验证码：{code}，欢迎回来！", CodeForm::full_width},
    {"1069088867", "【橙子游戏】您的激活码为：{code}，请在24小时内完成激活。",
     CodeForm::letters_and_digits},
    {"10690514", "【Mossbyte】Your Mossbyte code is {code}.", CodeForm::letters_and_digits},
    {"10697766", "【港灣錢包】您的驗證碼為{code}，10分鐘內有效，請勿告訴他人。"},
    {"1069070089", "【锦鲤外卖】您的订单已支付￥38.50，取餐验证码{code}，请凭码取餐。"},
    {"1069095505",
     "【晴天银行】您尾号4417的储蓄卡正在进行快捷支付，金额128.00元，验证码{code}，5分钟内有效。"},
    {"1069095506",
     "【晴天银行】您尾号4417的储蓄卡于05月01日12:30支出人民币1,288.00元，余额35,610.25元。",
     CodeForm::none},
    {"106550101956",
     "【速达快递】您的快递已到达驿站，运单号SD1234567890，请于05月03日前取件，客服电话96811。",
     CodeForm::none},
    {"1069051673215", "【云途出行】验证码已发送至您尾号5678的手机，请注意查收。", CodeForm::none},
}};

// Serves both to scramble a value and, fed its own result, as the step of a random sequence. The
// arithmetic is unsigned, so overflow wraps and is well defined.
std::uint64_t mix(std::uint64_t value) {
  // splitmix64 finaliser
  value += 0x9e3779b97f4a7c15ULL;
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
  return value ^ (value >> 31);
}

std::uint64_t hash_text(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a
  // Reading bytes as unsigned keeps those above 127 from being sign-extended before the XOR.
  for (unsigned char byte : text) {
    hash = (hash ^ byte) * 0x100000001b3ULL;
  }
  return hash;
}

// Builds text rather than a number, so leading zeros survive and the length is exactly count.
std::string digits(std::uint64_t random, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) {
    random = mix(random);
    result += static_cast<char>('0' + random % 10);
  }
  return result;
}

struct WrittenCode {
  std::string written;  // as the message shows it
  std::string plain;    // ASCII, without separators
};

// Depends only on its arguments, so the same message shows the same code each time it is asked
// for.
WrittenCode make_code(CodeForm form, std::uint64_t random) {
  switch (form) {
    case CodeForm::none:
      return {};
    case CodeForm::digits: {
      // The remainder is 0, 1 or 2, giving lengths 4 to 6: random 1024 shifted by 8 is 4, 4 % 3 is
      // 1, so five digits.
      const int length = 4 + static_cast<int>((random >> 8) % 3);
      const std::string code = digits(random, length);
      return {code, code};
    }
    case CodeForm::spaced:
    case CodeForm::hyphenated: {
      const std::string code = digits(random, 6);
      const char separator = form == CodeForm::spaced ? ' ' : '-';
      return {code.substr(0, 3) + separator + code.substr(3), code};
    }
    case CodeForm::full_width: {
      const std::string code = digits(random, 6);
      std::string written;
      for (char digit : code) {
        // U+FF10 + digit in UTF-8
        written += "\xEF\xBC";
        // For '8' the last byte is 0x90 + 8 = 0x98, completing EF BC 98, the full-width 8.
        written += static_cast<char>(0x90 + (digit - '0'));
      }
      return {written, code};
    }
    case CodeForm::letters_and_digits: {
      // Letters that cannot be taken for digits. A letter first, and a digit
      // in the second and fifth place, so every run of letters stays short,
      // as in such codes.
      constexpr std::string_view kLetters = "ABCDEFGHJKLMNPQRTUVWXY";
      constexpr std::string_view kDigits = "23456789";
      std::string code;
      for (int i = 0; i < 6; ++i) {
        random = mix(random);
        // With places 1 and 4 fixed as digits, the longest possible run of letters is two, at
        // places 2 and 3.
        const bool digit = i == 1 || i == 4 || (i != 0 && random % 3 == 0);
        const std::string_view from = digit ? kDigits : kLetters;
        code += from[(random >> 8) % from.size()];
      }
      return {code, code};
    }
  }
  return {};
}

// The search resumes after the inserted text, so a replacement containing the sought text is not
// replaced again. The sought text must not be empty, or it would match everywhere and the loop
// would not end.
std::string replace_all(std::string text, std::string_view sought, std::string_view by) {
  for (auto at = text.find(sought); at != std::string::npos;
       at = text.find(sought, at + by.size())) {
    text.replace(at, sought.size(), by);
  }
  return text;
}

std::string beijing_time(std::chrono::system_clock::time_point when,
                         const char* format = "%Y-%m-%d %H:%M:%S") {
  std::time_t seconds = std::chrono::system_clock::to_time_t(when) + 8 * 3600;
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, format, &parts);
  return buffer;
}

// The forms a varied number's page writes its times in.
constexpr int kTimeForms = 8;

// "3分钟前", or "3 mins ago" in English.
std::string relative_time(std::chrono::seconds ago, bool english) {
  const long long seconds = std::max<long long>(ago.count(), 0);
  struct Step {
    long long below;
    long long unit;
    const char* chinese;
    const char* english;
  };
  constexpr Step kSteps[] = {{60, 1, "秒前", " seconds ago"},
                             {3600, 60, "分钟前", " mins ago"},
                             {86400, 3600, "小时前", " hours ago"},
                             {1LL << 62, 86400, "天前", " days ago"}};
  if (seconds < 10) {
    return english ? "just now" : "刚刚";
  }
  for (const Step& step : kSteps) {
    if (seconds < step.below) {
      return std::to_string(seconds / step.unit) + (english ? step.english : step.chinese);
    }
  }
  return {};
}

std::string written_time(std::chrono::system_clock::time_point when,
                         std::chrono::system_clock::time_point now, int form) {
  using namespace std::chrono;
  switch (form) {
    case 1:
      return beijing_time(when, "%Y/%m/%d %H:%M");
    case 2:
      return beijing_time(when, "%m-%d %H:%M");
    case 3:
      // The time alone for today, as such sites show it.
      return beijing_time(when, "%F") == beijing_time(now, "%F")
                 ? beijing_time(when, "%H:%M")
                 : beijing_time(when, "%m-%d %H:%M");
    case 4:
    case 5:
      return relative_time(floor<seconds>(now - when), form == 5);
    case 6:
      return std::to_string(floor<seconds>(when.time_since_epoch()).count());
    case 7:
      return std::to_string(floor<milliseconds>(when.time_since_epoch()).count());
    default:
      return beijing_time(when);
  }
}

// Rounds towards minus infinity where C++ division rounds towards zero: -2 / 20 gives 0, but this
// gives -1. b must not be zero.
std::int64_t floor_divide(std::int64_t a, std::int64_t b) {
  std::int64_t quotient = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

}  // namespace

MessageFeed::MessageFeed(std::uint64_t seed, std::chrono::milliseconds interval,
                         int numbers_per_site)
    : seed_(mix(seed)),
      varied_(numbers_per_site > 0),
      interval_(interval),
      start_(Clock::now()),
      start_wall_(std::chrono::system_clock::now()) {
  std::array<int, kSiteCount> counts = kNumberCounts;
  if (varied_) {
    counts.fill(numbers_per_site);
  }
  std::set<std::string> taken;
  std::uint64_t random = seed_;
  for (int count : counts) {
    std::vector<std::string>& list = numbers_.emplace_back();
    while (static_cast<int>(list.size()) < count) {
      random = mix(random);
      std::string number =
          std::string(kPrefixes[random % kPrefixes.size()]) + digits(random ^ 0x5bd1e995ULL, 8);
      if (taken.insert(number).second) {
        list.push_back(std::move(number));
      }
    }
  }
}

const std::vector<std::string>& MessageFeed::numbers(int interface_number) const {
  // has_number() and messages() come through here too, so a bad interface number throws there as
  // well, while an unknown phone number does not.
  if (interface_number < 1 || interface_number > kSiteCount) {
    throw std::out_of_range("interface number must be 1..4");
  }
  return numbers_[static_cast<std::size_t>(interface_number - 1)];
}

std::pair<std::size_t, std::size_t> MessageFeed::index_page(int page_number) const {
  const std::size_t count = numbers(4).size();
  const auto page = static_cast<std::size_t>(std::clamp(page_number, 1, kIndexPageCount));
  return {count * (page - 1) / kIndexPageCount, count * page / kIndexPageCount};
}

MessageFeed::Profile MessageFeed::profile_of(const std::string& number) const {
  Profile profile;
  if (!varied_) {
    return profile;
  }
  const std::uint64_t random = mix(seed_ ^ mix(hash_text(number) ^ 0x7f4a7c15ULL));
  profile.time_form = static_cast<int>((random >> 40) % kTimeForms);
  const std::uint64_t kind = random % 10;
  if (kind == 9) {
    profile.empty = true;
  } else if (kind >= 7) {
    profile.quiet_for = std::chrono::hours(48 + static_cast<long>((random >> 8) % (28 * 24)));
  } else if (kind >= 5) {
    profile.quiet_for = std::chrono::minutes(90 + static_cast<long>((random >> 8) % (10 * 60)));
  }
  return profile;
}

bool MessageFeed::has_number(int interface_number, const std::string& number) const {
  const auto& list = numbers(interface_number);
  return std::find(list.begin(), list.end(), number) != list.end();
}

std::size_t MessageFeed::sender_count() {
  return kSenders.size();
}

// The result lies from zero up to, but not including, one spacing, which puts message 0 before the
// start. The spacing chosen here must match the one in messages().
MessageFeed::Clock::duration MessageFeed::phase_of(const std::string& number) const {
  const Clock::duration spacing =
      interval_ > 0ms ? Clock::duration(interval_) : Clock::duration(kQuietSpacing);
  return Clock::duration(static_cast<Clock::rep>(mix(seed_ ^ hash_text(number)) %
                                                 static_cast<std::uint64_t>(spacing.count())));
}

std::vector<SampleMessage> MessageFeed::messages(int interface_number, const std::string& number,
                                                 std::size_t limit, Clock::time_point now) const {
  std::vector<SampleMessage> result;
  if (!has_number(interface_number, number)) {
    return result;
  }
  const Profile profile = profile_of(number);
  if (profile.empty) {
    return result;
  }
  if (profile.quiet_for.count() > 0) {
    // The newest came quiet_for before the start, the others before it.
    const Clock::time_point newest_arrival = start_ - profile.quiet_for;
    for (std::int64_t k = 0; k > -kInitialMessages && result.size() < limit; --k) {
      result.push_back(
          message_at(number, k, newest_arrival + k * kQuietSpacing, now, profile.time_form));
    }
    return result;
  }
  const Clock::duration phase = phase_of(number);
  // Message k arrives at start + phase + (k - 1) * spacing: the first new one
  // within the first interval, messages 0, -1, ... before the start.
  std::int64_t newest = 0;
  Clock::duration spacing = kQuietSpacing;
  if (interval_ > 0ms) {
    spacing = interval_;
    newest = floor_divide((now - start_ - phase).count(), spacing.count()) + 1;
    newest = std::max<std::int64_t>(newest, 0);
  }
  for (std::int64_t k = newest; k > -kInitialMessages && result.size() < limit; --k) {
    result.push_back(
        message_at(number, k, start_ + phase + (k - 1) * spacing, now, profile.time_form));
  }
  return result;
}

SampleMessage MessageFeed::message_at(const std::string& number, std::int64_t index,
                                      Clock::time_point arrival, Clock::time_point now,
                                      int time_form) const {
  const std::uint64_t random =
      mix(seed_ ^ mix(hash_text(number) ^ mix(static_cast<std::uint64_t>(index))));
  const Sender& sender = kSenders[random % kSenders.size()];
  const WrittenCode code = make_code(sender.form, random >> 8);

  SampleMessage message;
  message.serial = index + kInitialMessages;
  message.code = code.plain;
  message.sender = std::string(sender.number);
  message.content = replace_all(std::string(sender.text), "{code}", code.written);
  const auto wall_of = [this](Clock::time_point at) {
    return start_wall_ +
           std::chrono::duration_cast<std::chrono::system_clock::duration>(at - start_);
  };
  message.time = varied_ ? written_time(wall_of(arrival), wall_of(now), time_form)
                         : beijing_time(wall_of(arrival));
  return message;
}

}  // namespace sms::sample
