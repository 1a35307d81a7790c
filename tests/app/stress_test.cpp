// The window under load from sites that are slow, cut short, huge, silent or
// reset: hundreds of overlapping runs, then a close while many still wait.
// Nothing may crash, every log entry must be whole and belong to one run,
// the list must hold one whole list, and the close must come quickly. How
// long the event loop was held up is measured and reported, not asserted.

#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <regex>
#include <string>
#include <vector>

#include "support/hostile_site.h"
#include "text/codepage.h"
#include "window_test_support.h"

namespace sms::test {
namespace {

using namespace std::chrono_literals;

constexpr int kMessageRuns = 200;
constexpr int kNumberRuns = 20;
constexpr std::size_t kMebibyte = 1024 * 1024;

// What one request of a flaky site gets back, chosen by its turn.
enum class Mood { quick, slow, truncated, silent, reset };

Mood mood_of(int turn) {
  static const Mood kMoods[] = {Mood::quick,  Mood::slow,  Mood::truncated, Mood::quick,
                                Mood::silent, Mood::reset, Mood::slow};
  return kMoods[turn % 7];
}

// The message page of request k for an interface: sender, content and time
// all carry k, so an entry mixing two runs shows.
std::string message_page(int interface_number, int k) {
  const std::string id = std::to_string(k);
  const std::string source = "1069" + id;
  const std::string content = "第" + id + "条验证码" + std::to_string(100000 + k);
  const std::string time = "T" + id;
  switch (interface_number) {
    case 2:
      return R"({"data":[{"smsNumber":")" + source + R"(","smsContent":")" + content +
             R"(","smsDate":")" + time + R"("}]})";
    case 3:
      return "<span>链接广告</span><table><tr><td data-label=\"电话号码:\">" + source +
             "</td><td data-label=\"短信内容\">" + content + "</td><td>diff_time(\"" + time +
             "\")</td></tr></table>";
    default:
      return "<!--End Share--><div class=\"header-phone\">" + source +
             "</div><div class=\"msg-body\">" + content + "</div><div class=\"header-time\">" +
             time + "</div><!--End Share-->";
  }
}

// A number page of request k: three numbers that carry k.
std::string number_page(int interface_number, int k) {
  std::string page;
  for (int i = 1; i <= 3; ++i) {
    const std::string number = "139" + std::to_string(10000 + k) + "00" + std::to_string(i);
    page += interface_number == 2 ? R"({"PhoNum":")" + number + R"(","code":"+86"})"
                                  : "<h3>+86 " + number + "</h3><";
  }
  return page;
}

// One of the four flaky sites: each request gets the next mood in turn; a
// few number pages come near the size limit of a response, and one above it.
class FlakySite {
 public:
  explicit FlakySite(int interface_number)
      : interface_number_(interface_number),
        site_([this](HostileConnection& connection) { answer(connection); }) {}

  std::string base_url() const { return site_.base_url(); }
  // Requests it has held without an answer; it holds them until it goes.
  int held_silent() const { return held_silent_.load(); }
  // From now on every request gets its page at once.
  void answer_quickly() { quick_ = true; }

 private:
  void answer(HostileConnection& c) {
    const int turn = turns_++;
    const bool numbers = c.path() == "/" || c.path().rfind("/index/", 0) == 0;
    std::string body =
        numbers ? number_page(interface_number_, turn) : message_page(interface_number_, turn);
    Mood mood = quick_ ? Mood::quick : mood_of(turn);
    if (numbers && interface_number_ == 1 && !quick_) {
      // Interface 1's second number page comes near the size limit of a
      // response, its third just above it.
      const int number_turn = number_turns_++;
      if (number_turn == 1 || number_turn == 2) {
        const std::size_t size = number_turn == 1 ? 64 * kMebibyte - 4096 : 64 * kMebibyte + 4096;
        body += std::string(size - body.size(), ' ');
        mood = Mood::quick;
      }
    }
    const std::string head = ok_head(body.size());
    switch (mood) {
      case Mood::quick:
        c.send(head + body);
        break;
      case Mood::slow:
        if (c.pause(std::chrono::milliseconds(300 + 200 * (turn % 6)))) {
          c.send(head + body);
        }
        break;
      case Mood::truncated:
        c.send(head + body.substr(0, body.size() / 2));
        break;
      case Mood::silent:
        ++held_silent_;
        while (c.pause(1s)) {
        }
        break;
      case Mood::reset:
        c.reset();
        break;
    }
  }

  int interface_number_;
  std::atomic<int> turns_{0};
  std::atomic<int> number_turns_{0};
  std::atomic<int> held_silent_{0};
  std::atomic<bool> quick_{false};
  HostileSite site_;
};

QRadioButton* radio_button(MainWindow& window, int interface_number) {
  QRadioButton* const buttons[] = {window.单选框1, window.单选框2, window.单选框3, window.单选框4};
  return buttons[interface_number - 1];
}

// The log after its start-up text, cut into what the runs and clicks wrote:
// whole entries and single lines.
std::vector<std::string> pieces_of(const std::string& log) {
  std::vector<std::string> pieces;
  const std::string entry_end = "\r\n----------------\r\n\r\n";
  std::size_t at = 0;
  while (at < log.size()) {
    std::size_t end = 0;
    if (log.compare(at, std::string("手机号码：").size(), "手机号码：") == 0) {
      const auto found = log.find(entry_end, at);
      end = found == std::string::npos ? log.size() : found + entry_end.size();
    } else {
      const auto found = log.find("\r\n", at);
      end = found == std::string::npos ? log.size() : found + 2;
    }
    pieces.push_back(log.substr(at, end - at));
    at = end;
  }
  return pieces;
}

TEST(Stress, HundredsOfRunsAgainstFlakySitesThenACloseMidFlight) {
  std::vector<std::unique_ptr<FlakySite>> sites;
  SiteUrls urls;
  for (int n = 1; n <= 4; ++n) {
    sites.push_back(std::make_unique<FlakySite>(n));
    urls.base[static_cast<std::size_t>(n - 1)] = sites.back()->base_url();
  }
  auto window = std::make_unique<MainWindow>(urls);
  window->show();
  const std::string start_up_log = ansi_to_utf8(window->log_text());

  // How long the event loop goes without turning: a 5 ms timer that notes
  // the longest gap between its ticks.
  QElapsedTimer since_last_turn;
  since_last_turn.start();
  qint64 longest_stall_ms = 0;
  QTimer heartbeat;
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    longest_stall_ms = std::max(longest_stall_ms, since_last_turn.restart() - 5);
  });
  heartbeat.start(5);

  window->write_text("13800000001");
  QSignalSpy ticks(window->时钟1, &QTimer::timeout);
  // Polling on, with ticks far closer than 4 s so the runs really pile up.
  window->write_caption(utf8_to_ansi("停止获取"));
  window->set_period(15);
  int number_runs = 0;
  int last_tick = 0;
  while (ticks.count() < kMessageRuns) {
    ASSERT_TRUE(ticks.wait(kTickBudgetMs));
    const int now = static_cast<int>(ticks.count());
    if (now / 10 != last_tick / 10) {
      QTest::mouseClick(radio_button(*window, now / 10 % 4 + 1), Qt::LeftButton);
      if (number_runs < kNumberRuns) {
        QTest::mouseClick(window->按钮2, Qt::LeftButton);
        ++number_runs;
      }
    }
    last_tick = now;
  }
  window->set_period(0);
  while (number_runs < kNumberRuns) {
    QTest::mouseClick(window->按钮2, Qt::LeftButton);
    ++number_runs;
  }
  // A last number fetch from a site that answers: whatever the runs before
  // it bring, the list ends up holding its page.
  sites[0]->answer_quickly();
  QTest::mouseClick(radio_button(*window, 1), Qt::LeftButton);
  QTest::mouseClick(window->按钮2, Qt::LeftButton);
  ASSERT_TRUE(wait_until([&] { return list_rows(*window).size() == 3; }));
  // Many runs answer, many still wait: the close comes once every run left
  // is one a silent site holds.
  const auto held_silent = [&] {
    int held = 0;
    for (const auto& site : sites) {
      held += site->held_silent();
    }
    return held;
  };
  ASSERT_TRUE(wait_until([&] { return window->running_runs() <= held_silent(); }, 60000));
  const int waiting = window->running_runs();

  QElapsedTimer closing;
  closing.start();
  EXPECT_TRUE(window->close());
  const qint64 close_ms = closing.elapsed();
  heartbeat.stop();
  RecordProperty("runs_waiting_at_close", waiting);
  RecordProperty("close_ms", static_cast<int>(close_ms));
  RecordProperty("longest_event_loop_stall_ms", static_cast<int>(longest_stall_ms));
  std::printf("runs waiting at close: %d, close: %lld ms, longest event loop stall: %lld ms\n",
              waiting, static_cast<long long>(close_ms), static_cast<long long>(longest_stall_ms));
  EXPECT_GT(waiting, 0) << "the close came while runs still waited";
  EXPECT_LT(close_ms, 5000) << "the close waits for stopped runs only";
  EXPECT_EQ(window->running_runs(), 0);

  // Every piece of the log is whole and belongs to one run.
  const std::string log = ansi_to_utf8(window->log_text());
  ASSERT_EQ(log.rfind(start_up_log, 0), 0u);
  const std::regex entry(
      "手机号码：\r\n13800000001\r\n信息来源：\r\n1069(\\d+)\r\n信息内容：\r\n第(\\d+)条验证码\\d+"
      "\r\n信息时间：\r\nT(\\d+)\r\n----------------\r\n\r\n");
  // Fresh codes arrive too, and without a notification service on the
  // tests' machine that is said once.
  const std::regex line(
      "(正在获取手机号码，请勿重复点击。|接口[1-4]：[^\r\n]+|桌面通知不可用：[^\r\n]+)\r\n");
  int entries = 0;
  for (const std::string& piece : pieces_of(log.substr(start_up_log.size()))) {
    std::smatch match;
    if (std::regex_match(piece, match, entry)) {
      ++entries;
      EXPECT_EQ(match[1], match[2]) << piece;
      EXPECT_EQ(match[1], match[3]) << piece;
    } else {
      EXPECT_TRUE(std::regex_match(piece, line)) << piece;
    }
  }
  EXPECT_GT(entries, 0);

  // The list holds one whole list, from the last page.
  const std::vector<NumberRow> rows = list_rows(*window);
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].sequence, std::to_string(i + 1));
    EXPECT_EQ(rows[i].number.substr(0, 8), rows[0].number.substr(0, 8)) << "one page";
  }
  window.reset();
}

}  // namespace
}  // namespace sms::test
