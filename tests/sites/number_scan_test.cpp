// A scan of a list's numbers against a loopback site: numbers fresh, stale,
// with a time that does not read, used by a service and one whose page
// brings no page, each told as its page ends; the server's connections
// counted; a site that asks to wait, and a stop.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sites/built_in_sites.h"
#include "sites/number_scan.h"
#include "support/gathering.h"
#include "support/loopback_sockets.h"
#include "support/recording_server.h"
#include "support/site_test_support.h"

namespace sms::test {
namespace {

using std::chrono::seconds;

std::string number_of(const RecordedRequest& request) {
  const std::string path = request_path(request.head);  // /info/86<number>.html
  return path.size() > 13 ? path.substr(8, path.size() - 13) : path;
}

// A site of interface 1's layout whose pages are set by number.
class ScanSite {
 public:
  explicit ScanSite(std::function<void()> before = {})
      : server_([this, before](const RecordedRequest& request) {
          if (before) {
            before();
          }
          std::lock_guard lock(mutex_);
          const auto found = pages_.find(number_of(request));
          if (found == pages_.end()) {
            return http_reply(404, "no such number");
          }
          std::deque<Reply>& replies = found->second;
          const Reply reply = replies.front();
          if (replies.size() > 1) {
            replies.pop_front();  // the last one stays
          }
          return reply;
        }) {}

  // The replies to the number's page in turn, the last one from then on.
  void set(const std::string& number, std::deque<Reply> replies) {
    std::lock_guard lock(mutex_);
    pages_[number] = std::move(replies);
  }
  void set(const std::string& number, Reply reply) { set(number, std::deque<Reply>{reply}); }
  void set_messages(const std::string& number, const std::vector<PageMessage>& messages) {
    set(number, page_reply(messages));
  }
  static Reply page_reply(const std::vector<PageMessage>& messages) {
    return http_reply(200, interface1_inbox_page(messages),
                      {"Content-Type: text/html; charset=utf-8"});
  }

  SiteTarget target(int connections = kMaxSiteConnections) const {
    SiteDefinition site = built_in_definition(1);
    site.numbers.connections = connections;
    return {site, server_.url("")};
  }
  RecordingServer& server() { return server_; }

 private:
  std::mutex mutex_;
  std::map<std::string, std::deque<Reply>> pages_;  // guarded by mutex_
  RecordingServer server_;                          // last: its handler uses the members above
};

std::vector<NumberRow> rows_of(const std::vector<std::string>& numbers) {
  std::vector<NumberRow> rows;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    rows.push_back({std::to_string(i + 1), "+86", numbers[i]});
  }
  return rows;
}

class Gathered : public ScanListener {
 public:
  void page_read(NumberScan scan) override {
    std::lock_guard lock(mutex_);
    scans_.push_back(std::move(scan));
  }
  void asked_to_wait(const MessageRunResult& result) override {
    std::lock_guard lock(mutex_);
    waits_.push_back(result);
  }

  std::vector<NumberScan> scans() const {
    std::lock_guard lock(mutex_);
    return scans_;
  }
  std::vector<MessageRunResult> waits() const {
    std::lock_guard lock(mutex_);
    return waits_;
  }
  const NumberScan* of(const std::string& number) const {
    std::lock_guard lock(mutex_);
    for (const NumberScan& scan : scans_) {
      if (scan.number == number) {
        return &scan;
      }
    }
    return nullptr;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<NumberScan> scans_;
  std::vector<MessageRunResult> waits_;
};

TEST(NumberScans, TellFreshStaleUnreadableUsedAndFailedNumbersApart) {
  ScanSite site;
  const auto now = std::chrono::system_clock::now();
  site.set_messages(
      "17000000001",
      {{"10690001", "【云途出行】验证码731508", shanghai_time(now - seconds(120))},
       {"1065", "【青橙商城】验证码5521", shanghai_time(now - std::chrono::hours(3))}});
  site.set_messages("17000000002", {{"1069", "【星河视频】验证码 8812",
                                     shanghai_time(now - std::chrono::hours(24 * 5))}});
  site.set_messages("17000000003", {{"1069", "【墨竹阅读】验证码 4410", "很久以前"}});
  site.set_messages("17000000004", {{"+4478", "Telegram code 48213", "5分钟前"},
                                    {"1069", "【锦鲤外卖】验证码 7731", "1小时前"}});
  site.set("17000000005", http_reply(403, "<html>Please complete the captcha</html>"));
  site.set_messages("17000000006", {});  // a page without messages

  const std::vector<NumberRow> rows = rows_of(
      {"17000000001", "17000000002", "17000000003", "17000000004", "17000000005", "17000000006"});
  Gathered gathered;
  scan_numbers(site.target(), rows, {}, {.unused_by = gbk("telegram")}, gathered);
  ASSERT_EQ(gathered.scans().size(), rows.size());

  const NumberScan& fresh = *gathered.of("17000000001");
  EXPECT_TRUE(fresh.answered());
  EXPECT_EQ(fresh.index, 0u);
  EXPECT_EQ(fresh.messages, 2u);
  ASSERT_TRUE(fresh.age);
  EXPECT_GE(*fresh.age, seconds(120));
  EXPECT_LT(*fresh.age, seconds(180));
  EXPECT_EQ(utf8(fresh.newest_time), shanghai_time(now - seconds(120)));
  EXPECT_TRUE(fresh.active_within(std::chrono::minutes(30)));
  EXPECT_EQ(fresh.services, (std::vector<Text>{gbk("云途出行"), gbk("青橙商城")}));
  EXPECT_EQ(fresh.used_by, false);

  const NumberScan& stale = *gathered.of("17000000002");
  ASSERT_TRUE(stale.age);
  EXPECT_GE(*stale.age, seconds(5 * 86400));
  EXPECT_FALSE(stale.active_within(std::chrono::hours(24)));

  const NumberScan& unreadable = *gathered.of("17000000003");
  EXPECT_EQ(unreadable.messages, 1u);
  EXPECT_FALSE(unreadable.age);
  EXPECT_EQ(utf8(unreadable.newest_time), "很久以前");

  const NumberScan& used = *gathered.of("17000000004");
  EXPECT_EQ(used.used_by, true);
  EXPECT_EQ(used.services, (std::vector<Text>{gbk("Telegram"), gbk("锦鲤外卖")}));
  ASSERT_TRUE(used.age);
  EXPECT_GE(*used.age, seconds(300));

  const NumberScan& failed = *gathered.of("17000000005");
  EXPECT_FALSE(failed.answered());
  EXPECT_EQ(failed.failure, HttpFailure::blocked);
  EXPECT_EQ(failed.status, 403);
  EXPECT_FALSE(failed.used_by) << "nothing is known of it";
  EXPECT_FALSE(failed.age);

  const NumberScan& empty = *gathered.of("17000000006");
  EXPECT_TRUE(empty.answered());
  EXPECT_EQ(empty.messages, 0u);
  EXPECT_EQ(empty.used_by, false);

  std::vector<NumberScan> ordered = gathered.scans();
  order_by_newest(ordered);
  std::vector<std::size_t> order;
  for (const NumberScan& scan : ordered) {
    order.push_back(scan.index);
  }
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 3, 1, 2, 4, 5}));
  EXPECT_EQ(site.server().requests().size(), rows.size()) << "each page is read once";
}

std::vector<std::string> numbers_from(int first, int count) {
  std::vector<std::string> numbers;
  for (int i = 0; i < count; ++i) {
    numbers.push_back(std::to_string(17100000000LL + first + i));
  }
  return numbers;
}

TEST(NumberScans, SixConnectionsAtOnceAtMostEachReused) {
  constexpr int kNumbers = 40;
  Gathering gathering(6, kNumbers);
  ScanSite site([&gathering] { gathering.hold(); });
  const std::vector<std::string> numbers = numbers_from(0, kNumbers);
  for (const std::string& number : numbers) {
    site.set_messages(number, {{"1069", "【云途出行】验证码731508", "刚刚"}});
  }
  Gathered gathered;
  scan_numbers(site.target(), rows_of(numbers), {}, {}, gathered);
  EXPECT_EQ(gathered.scans().size(), numbers.size());
  EXPECT_EQ(gathering.most_in_flight(), 6);
  EXPECT_EQ(site.server().connections_accepted(), 6);
  EXPECT_EQ(site.server().requests().size(), numbers.size());
}

TEST(NumberScans, ADefinitionMayAskForFewerConnections) {
  constexpr int kNumbers = 12;
  Gathering gathering(2, kNumbers);
  ScanSite site([&gathering] { gathering.hold(); });
  const std::vector<std::string> numbers = numbers_from(100, kNumbers);
  Gathered gathered;
  scan_numbers(site.target(2), rows_of(numbers), {}, {}, gathered);
  EXPECT_EQ(gathered.scans().size(), numbers.size());
  EXPECT_EQ(gathering.most_in_flight(), 2);
  EXPECT_EQ(site.server().connections_accepted(), 2);
}

// A site that asks to be asked again later is left alone for as long as it
// asks, said once, and the number it turned away is asked again then.
TEST(NumberScans, ASiteThatAsksToWaitIsLeftAloneThatLong) {
  std::mutex mutex;
  std::vector<std::chrono::steady_clock::time_point> arrivals;
  ScanSite site([&] {
    std::lock_guard lock(mutex);
    arrivals.push_back(std::chrono::steady_clock::now());
  });
  const std::vector<std::string> numbers = numbers_from(200, 4);
  for (const std::string& number : numbers) {
    site.set_messages(number, {{"1069", "验证码 1234", "刚刚"}});
  }
  // Turned away once, then answered.
  site.set(numbers[1], {http_reply(429, "slow down", {"Retry-After: 1"}),
                        ScanSite::page_reply({{"1069", "验证码 5678", "刚刚"}})});
  Gathered gathered;
  scan_numbers(site.target(1), rows_of(numbers), {}, {}, gathered);

  ASSERT_EQ(gathered.scans().size(), numbers.size());
  for (const NumberScan& scan : gathered.scans()) {
    EXPECT_TRUE(scan.answered()) << utf8(scan.number);
  }
  ASSERT_EQ(gathered.waits().size(), 1u);
  EXPECT_EQ(gathered.waits().front().failure, HttpFailure::rate_limited);
  EXPECT_EQ(gathered.waits().front().wait, seconds(1));
  std::lock_guard lock(mutex);
  ASSERT_EQ(arrivals.size(), numbers.size() + 1) << "the turned-away page is asked once more";
  EXPECT_GE(arrivals[2] - arrivals[1], seconds(1)) << "nothing is asked during the wait";
}

// A wait the site asked for before the scan holds for it too.
TEST(NumberScans, NoPageIsAskedForBeforeItIsTold) {
  std::mutex mutex;
  std::vector<std::chrono::steady_clock::time_point> arrivals;
  ScanSite site([&] {
    std::lock_guard lock(mutex);
    arrivals.push_back(std::chrono::steady_clock::now());
  });
  const std::vector<std::string> numbers = numbers_from(400, 3);
  const auto not_before = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  Gathered gathered;
  scan_numbers(site.target(), rows_of(numbers), {}, {.not_before = not_before}, gathered);
  EXPECT_EQ(gathered.scans().size(), numbers.size());
  std::lock_guard lock(mutex);
  ASSERT_EQ(arrivals.size(), numbers.size());
  for (const auto& arrival : arrivals) {
    EXPECT_GE(arrival, not_before);
  }
}

TEST(NumberScans, AStopEndsTheScanAtOnce) {
  RecordingServer silent([](const RecordedRequest&) { return Reply{"", true}; });
  SiteDefinition definition = built_in_definition(1);
  const SiteTarget target{definition, silent.url("")};
  const std::vector<NumberRow> rows = rows_of(numbers_from(300, 50));
  std::stop_source stop;
  Gathered gathered;
  std::future<void> scan = std::async(std::launch::async, [&] {
    scan_numbers(target, rows, {.stop = stop.get_token()}, {}, gathered);
  });
  ASSERT_TRUE(silent.wait_for_requests(6));
  stop.request_stop();
  ASSERT_EQ(scan.wait_for(seconds(10)), std::future_status::ready);
  scan.get();
  EXPECT_EQ(gathered.scans().size(), 6u) << "the pages under way, and no other";
  for (const NumberScan& scan_of_one : gathered.scans()) {
    EXPECT_EQ(scan_of_one.failure, HttpFailure::cancelled);
  }
}

}  // namespace
}  // namespace sms::test
