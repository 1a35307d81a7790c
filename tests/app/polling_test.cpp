// 按钮1 and the ticks of 时钟1, with the real 4000 ms period.

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "sites/run_report.h"
#include "support/page_server.h"
#include "text/codepage.h"
#include "window_test_support.h"

namespace sms::test {
namespace {

using namespace literals;

const Text kNoNumberLine = "请填写号码！\r\n"_gbk;

class PollingTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ticks_ = std::make_unique<QSignalSpy>(window().时钟1, &QTimer::timeout);
  }

  void toggle() { QTest::mouseClick(window().按钮1, Qt::LeftButton); }

  // Waits for the next tick of 时钟1 and returns whether it came.
  bool next_tick() {
    const auto seen = ticks_->count();
    return wait_until([&] { return ticks_->count() > seen; }, kTickBudgetMs);
  }

  void type_number(const Text& number) {
    window().手机号码框->clear();
    QTest::keyClicks(window().手机号码框, QString::fromStdU16String(ansi_to_utf16(number)));
  }

  Text first_number(int interface_number) const {
    const std::vector<NumberRow> rows = expected_rows(interface_number);
    return rows.empty() ? Text{} : rows.front().number;
  }

  Text expected_entry(int interface_number, const Text& number) const {
    return log_of_message_run(interface_number, urls(), number);
  }

  std::unique_ptr<QSignalSpy> ticks_;
};

TEST_F(PollingTest, ToggleSwitchesCaptionAndPeriodFromTheCaptionAlone) {
  toggle();
  EXPECT_EQ(window().read_caption(), "停止获取"_gbk);
  EXPECT_EQ(window().period(), MainWindow::kPollingPeriodMs);
  toggle();
  EXPECT_EQ(window().read_caption(), "获取信息"_gbk);
  EXPECT_EQ(window().period(), 0);

  // Any caption other than "获取信息" counts as on.
  window().write_caption("something else");
  toggle();
  EXPECT_EQ(window().read_caption(), "获取信息"_gbk);
  EXPECT_EQ(window().period(), 0);
}

TEST_F(PollingTest, TwoQuickClicksGiveNoTick) {
  const Text log_before = window().log_text();
  toggle();
  toggle();
  EXPECT_EQ(window().read_caption(), "获取信息"_gbk);
  EXPECT_FALSE(ticks_->wait(MainWindow::kPollingPeriodMs + 1000));
  EXPECT_EQ(window().log_text(), log_before);
  EXPECT_EQ(window().running_runs(), 0);
}

TEST_F(PollingTest, EmptyBoxLogsEveryTickThenANumberThenAnotherInterface) {
  const Text number = first_number(1);
  ASSERT_FALSE(number.empty());
  const Text entry_1 = expected_entry(1, number);
  const Text entry_2 = expected_entry(2, number);
  ASSERT_NE(entry_1, entry_2);  // otherwise the switch could not be seen

  Text log = window().log_text();
  toggle();
  EXPECT_EQ(window().log_text(), log);  // the first tick is a period away

  // Empty box: the complaint on every tick, and no run.
  ASSERT_TRUE(next_tick());
  log += kNoNumberLine;
  EXPECT_EQ(window().log_text(), log);
  EXPECT_EQ(window().running_runs(), 0);
  ASSERT_TRUE(next_tick());
  log += kNoNumberLine;
  EXPECT_EQ(window().log_text(), log);

  // A number: the next tick runs interface 1's message scraper.
  type_number(number);
  ASSERT_TRUE(next_tick());
  log += entry_1;
  EXPECT_TRUE(wait_until([&] { return window().log_text() == log; }))
      << ansi_to_utf8(window().log_text());

  // The radio buttons are read at every tick.
  QTest::mouseClick(window().单选框2, Qt::LeftButton);
  ASSERT_TRUE(next_tick());
  log += entry_2;
  EXPECT_TRUE(wait_until([&] { return window().log_text() == log; }))
      << ansi_to_utf8(window().log_text());
  toggle();
}

TEST_F(PollingTest, ASpaceIsANumberToo) {
  const Text entry = expected_entry(1, " ");
  toggle();
  type_number(" ");
  const Text log = window().log_text();
  ASSERT_TRUE(next_tick());
  EXPECT_TRUE(wait_until([&] { return window().log_text() == log + entry; }))
      << ansi_to_utf8(window().log_text());
  toggle();
}

// The entry names the number whose page it comes from, whatever the box
// holds by the time the page arrives.
TEST_F(PollingTest, EditingTheBoxWhileARunWaitsLeavesTheEntryOnTheNumberFetched) {
  const Text number = first_number(1);
  ASSERT_FALSE(number.empty());
  const Text entry = expected_entry(1, number);
  sites().set_response_delay(1, std::chrono::milliseconds(1500));
  type_number(number);
  const Text log = window().log_text();

  toggle();
  ASSERT_TRUE(next_tick());
  toggle();
  ASSERT_EQ(window().running_runs(), 1);
  type_number("139 0000 edited");
  EXPECT_TRUE(wait_until([&] { return window().log_text() != log; }));
  EXPECT_EQ(window().log_text(), log + entry) << ansi_to_utf8(window().log_text());
}

TEST_F(PollingTest, AnEntryStillArrivesAfterPollingWasTurnedOff) {
  const Text number = first_number(1);
  ASSERT_FALSE(number.empty());
  const Text entry = expected_entry(1, number);
  sites().set_response_delay(1, std::chrono::milliseconds(1500));
  type_number(number);
  const Text log = window().log_text();

  toggle();
  ASSERT_TRUE(next_tick());
  ASSERT_EQ(window().running_runs(), 1);
  toggle();
  EXPECT_EQ(window().read_caption(), "获取信息"_gbk);
  EXPECT_EQ(window().period(), 0);
  EXPECT_EQ(window().log_text(), log);  // the page is still on its way

  EXPECT_TRUE(wait_until([&] { return window().log_text() == log + entry; }))
      << ansi_to_utf8(window().log_text());
}

// Runs overlap when a site is slow, and their pages come back in any order;
// the log keeps the order of the ticks and drops a page that was overtaken.
TEST_F(PollingTest, TheLogNeverGoesBackInTime) {
  // Request k gets message k and is slowed by delays[k]: the second one
  // arrives after the third.
  const std::vector<std::chrono::milliseconds> delays{
      std::chrono::milliseconds(0), std::chrono::milliseconds(2500), std::chrono::milliseconds(0)};
  const auto page = [](std::size_t k) {
    return "<!--End Share--><div class=\"header-phone\">1069" + std::to_string(k) +
           "</div><div class=\"msg-body\">message " + std::to_string(k) +
           "</div><div class=\"header-time\">T" + std::to_string(k) + "</div><!--End Share-->";
  };
  const std::string path = "/info/8613800000001.html";
  PageServer site;
  site.set_page(path, page(0));
  std::atomic<std::size_t> served{0};
  site.on_request([&](const ReceivedRequest&) {
    const std::size_t k = served++;
    site.set_page(path, page(k + 1));  // for the next request
    std::this_thread::sleep_for(delays.at(std::min(k, delays.size() - 1)));
  });
  SiteUrls urls = this->urls();
  urls.base[0] = site.base_url();
  MainWindow polled(urls);
  polled.show();
  polled.write_text("13800000001");
  const Text log = polled.log_text();

  QTest::mouseClick(polled.按钮1, Qt::LeftButton);
  // Ticks sooner than every 4 s, so the slow page is overtaken by the next.
  polled.set_period(800);
  ASSERT_TRUE(wait_until([&] { return site.requests().size() >= delays.size(); }));
  QTest::mouseClick(polled.按钮1, Qt::LeftButton);
  ASSERT_TRUE(wait_until([&] { return polled.running_runs() == 0; }));
  QCoreApplication::processEvents();  // the last result's hand-over

  const auto entry = [](std::size_t k) {
    const std::string n = std::to_string(k);
    return message_entry("13800000001", Message{"1069" + n, "message" + n, "T" + n});
  };
  Text expected = log;
  for (std::size_t k = 0; k < served; ++k) {
    if (k != 1) {
      expected += entry(k);
    }
  }
  EXPECT_EQ(polled.log_text(), expected) << ansi_to_utf8(polled.log_text());
}

}  // namespace
}  // namespace sms::test
