// What a scan says of a number's page, without a server: the newest
// message by its readable time, its age, the services most recent first, and
// whether a service asked about wrote to it; then the order the numbers are
// shown in.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "sites/built_in_sites.h"
#include "sites/number_scan.h"
#include "support/site_test_support.h"

namespace sms::test {
namespace {

using std::chrono::seconds;

// Friday 2026-12-18, 09:30:05 in Shanghai.
const std::chrono::system_clock::time_point kReadAt =
    std::chrono::sys_days{std::chrono::year{2026} / 12 / 18} + std::chrono::hours{1} +
    std::chrono::minutes{30} + seconds{5};

ParsedRecords records(const std::vector<std::array<std::string, 3>>& messages) {
  ParsedRecords parsed;
  for (const auto& [sender, content, time] : messages) {
    parsed.records.push_back({gbk(sender), gbk(content), gbk(time)});
  }
  return parsed;
}

std::vector<std::string> utf8_all(const std::vector<Text>& texts) {
  std::vector<std::string> out;
  for (const Text& text : texts) {
    out.push_back(utf8(text));
  }
  return out;
}

NumberScan summary(const ParsedRecords& page, const std::string& unused_by = "",
                   const SiteDefinition& site = built_in_definition(1)) {
  return summarise_page(site, page, kReadAt, {.unused_by = gbk(unused_by)});
}

TEST(ScanSummaries, TheNewestMessageIsTheMostRecentReadableTime) {
  const NumberScan scan = summary(records({
      {"10690001", "【云途出行】验证码731508", "2026-12-17 10:00:00"},
      {"+4478", "Telegram code 48213", "3分钟前"},
      {"1069", "【青橙商城】您的验证码是5521", "未知"},
      {"1065", "【云途出行】验证码112233", "2026-12-16 08:00"},
  }));
  EXPECT_EQ(scan.messages, 4u);
  EXPECT_EQ(utf8(scan.newest_time), "3分钟前");
  ASSERT_TRUE(scan.age);
  EXPECT_EQ(*scan.age, seconds(180));
  EXPECT_EQ(scan.newest_at, std::chrono::floor<seconds>(kReadAt) - seconds(180));
  // Most recent first, each once; the one whose time does not read last.
  EXPECT_EQ(utf8_all(scan.services),
            (std::vector<std::string>{"Telegram", "云途出行", "青橙商城"}));
  EXPECT_FALSE(scan.used_by) << "nothing was asked";
}

TEST(ScanSummaries, APageWhereNoTimeReadsHasNoAge) {
  const NumberScan scan = summary(records({
      {"10690001", "【云途出行】验证码731508", "昨天"},
      {"+4478", "Telegram code 48213", "-"},
  }));
  EXPECT_EQ(utf8(scan.newest_time), "昨天") << "the page's first message, as the site wrote it";
  EXPECT_FALSE(scan.newest_at);
  EXPECT_FALSE(scan.age);
  EXPECT_FALSE(scan.active_within(seconds(365 * 86400)));
  EXPECT_EQ(utf8_all(scan.services), (std::vector<std::string>{"云途出行", "Telegram"}));
}

TEST(ScanSummaries, AnEmptyPage) {
  const NumberScan scan = summary(records({}), "Telegram");
  EXPECT_EQ(scan.messages, 0u);
  EXPECT_EQ(scan.newest_time, "");
  EXPECT_FALSE(scan.age);
  EXPECT_TRUE(scan.services.empty());
  EXPECT_EQ(scan.used_by, false);
}

TEST(ScanSummaries, UsedByMatchesAsFromDoes) {
  const ParsedRecords page = records({
      {"10690001", "【云途出行】验证码731508", "09:00"},
      {"+4478", "Your ｔｅｌｅｇｒａｍ code 48213", "08:00"},
      {"QQ-Safe", "您的验证码是 1234", "07:00"},
  });
  EXPECT_EQ(summary(page, "telegram").used_by, true) << "in the content, any case and width";
  EXPECT_EQ(summary(page, "云途").used_by, true) << "in the service";
  EXPECT_EQ(summary(page, "qq-safe").used_by, true) << "in the sender";
  EXPECT_EQ(summary(page, "WhatsApp").used_by, false);
}

TEST(ScanSummaries, ATimeALittleAheadIsNow) {
  const NumberScan scan = summary(records({{"1069", "验证码 1234", "09:35"}}));
  EXPECT_EQ(scan.age, seconds(0));
  EXPECT_TRUE(scan.active_within(seconds(0)));
}

TEST(ScanSummaries, TimesAreReadInTheSitesZone) {
  SiteDefinition site = built_in_definition(1);
  site.time_zone = "UTC";
  const NumberScan scan =
      summary(records({{"1069", "验证码 1234", "2026-12-18 01:27:05"}}), "", site);
  EXPECT_EQ(scan.age, seconds(180));
  const NumberScan in_shanghai = summary(records({{"1069", "验证码 1234", "2026-12-18 01:27:05"}}));
  EXPECT_EQ(in_shanghai.age, seconds(8 * 3600 + 180));
}

TEST(ScanSummaries, AgesAreRoundedDown) {
  EXPECT_EQ(rounded_age(seconds(0)), (RoundedAge{0, AgeUnit::seconds}));
  EXPECT_EQ(rounded_age(seconds(59)), (RoundedAge{59, AgeUnit::seconds}));
  EXPECT_EQ(rounded_age(seconds(239)), (RoundedAge{3, AgeUnit::minutes}));
  EXPECT_EQ(rounded_age(seconds(3599)), (RoundedAge{59, AgeUnit::minutes}));
  EXPECT_EQ(rounded_age(seconds(7200)), (RoundedAge{2, AgeUnit::hours}));
  EXPECT_EQ(rounded_age(seconds(5 * 86400 + 3600)), (RoundedAge{5, AgeUnit::days}));
}

TEST(ScanOrder, MostRecentFirstUnknownLastRowOrderAmongEquals) {
  const auto at = [](int index, std::optional<int> minutes_ago) {
    NumberScan scan;
    scan.index = static_cast<std::size_t>(index);
    if (minutes_ago) {
      scan.newest_at = std::chrono::floor<seconds>(kReadAt) - std::chrono::minutes(*minutes_ago);
      scan.age = std::chrono::minutes(*minutes_ago);
    }
    return scan;
  };
  std::vector<NumberScan> scans{at(5, std::nullopt), at(0, 30), at(3, 5),
                                at(1, std::nullopt), at(4, 30), at(2, 2)};
  NumberScan failed;
  failed.index = 6;
  failed.failure = HttpFailure::timeout;
  scans.push_back(failed);
  order_by_newest(scans);
  std::vector<std::size_t> order;
  for (const NumberScan& scan : scans) {
    order.push_back(scan.index);
  }
  EXPECT_EQ(order, (std::vector<std::size_t>{2, 3, 0, 4, 1, 5, 6}));
}

}  // namespace
}  // namespace sms::test
