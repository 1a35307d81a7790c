// Closing the window while runs wait for their pages.

#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/number_list.h"
#include "text/codepage.h"
#include "window_test_support.h"

namespace sms::test {
namespace {

using namespace literals;

using CloseTest = WindowTest;

TEST_F(CloseTest, CloseWhileRequestsHangEndsTheRunsAndShowsNothingMore) {
  const Text number = expected_rows(1).front().number;
  // Far longer than the close may take.
  constexpr auto kHang = std::chrono::seconds(60);
  sites().set_response_delay(1, kHang);

  window().write_text(number);
  QTest::mouseClick(window().按钮2, Qt::LeftButton);  // a number run waits
  QSignalSpy ticks(window().时钟1, &QTimer::timeout);
  QTest::mouseClick(window().按钮1, Qt::LeftButton);
  ASSERT_TRUE(ticks.wait(kTickBudgetMs));  // and a message run waits
  ASSERT_EQ(window().running_runs(), 2);
  const Text log = window().log_text();

  QElapsedTimer closing;
  closing.start();
  EXPECT_TRUE(window().close());
  EXPECT_LT(closing.elapsed(), std::chrono::milliseconds(kHang).count() / 4);
  RecordProperty("close_ms", static_cast<int>(closing.elapsed()));
  EXPECT_FALSE(window().isVisible());
  EXPECT_EQ(window().running_runs(), 0);
  EXPECT_FALSE(window().时钟1->isActive());

  // Whatever the cancelled runs still sent is dropped: the runs have ended,
  // so all of it is already on its way to the window's thread.
  take_one_turn();
  EXPECT_EQ(window().log_text(), log);
  EXPECT_EQ(window().超级列表框1->topLevelItemCount(), 0);

  window_.reset();
}

TEST_F(CloseTest, DestroyingAWindowWithRunsWaitingIsSafe) {
  constexpr auto kHang = std::chrono::seconds(60);
  sites().set_response_delay(2, kHang);
  QTest::mouseClick(window().单选框2, Qt::LeftButton);
  QTest::mouseClick(window().按钮2, Qt::LeftButton);
  QTest::mouseClick(window().按钮2, Qt::LeftButton);
  ASSERT_EQ(window().running_runs(), 2);

  QElapsedTimer destroying;
  destroying.start();
  window_.reset();
  // The runs were stopped and waited for, well before their pages could come.
  EXPECT_LT(destroying.elapsed(), std::chrono::milliseconds(kHang).count() / 4);
  RecordProperty("destroy_ms", static_cast<int>(destroying.elapsed()));
  // Nothing left behind reaches for the destroyed window: the runs have
  // ended, and whatever they posted is handled now.
  take_one_turn();
}

// Each window owns the stop of its own runs: closing one leaves the runs of
// another, waiting on the same site, to bring their rows.
TEST_F(CloseTest, ClosingOneWindowLeavesAnotherWindowsRunsAlone) {
  const std::vector<NumberRow> expected = expected_rows(1);
  ASSERT_FALSE(expected.empty());
  sites().set_response_delay(1, std::chrono::milliseconds(1500));
  std::unique_ptr<MainWindow> other = open_window();

  QTest::mouseClick(window().按钮2, Qt::LeftButton);
  QTest::mouseClick(other->按钮2, Qt::LeftButton);
  ASSERT_EQ(window().running_runs(), 1);
  ASSERT_EQ(other->running_runs(), 1);
  const Text other_log = other->log_text();

  EXPECT_TRUE(window().close());
  EXPECT_EQ(window().running_runs(), 0);
  ASSERT_EQ(other->running_runs(), 1) << "the other window's run was still waiting";

  ASSERT_TRUE(wait_until([&] { return list_rows(*other).size() == expected.size(); }));
  EXPECT_EQ(list_rows(*other), expected);
  EXPECT_EQ(other->log_text(), other_log) << "no failure line: the run was not stopped";
  EXPECT_EQ(window().超级列表框1->topLevelItemCount(), 0);
}

TEST_F(CloseTest, AWindowOpenedAfterAnotherClosedFetchesAgain) {
  window().close();
  window_.reset();

  const std::vector<NumberRow> expected = expected_rows(1);
  ASSERT_FALSE(expected.empty());
  std::unique_ptr<MainWindow> next = open_window();
  QTest::mouseClick(next->按钮2, Qt::LeftButton);
  ASSERT_TRUE(wait_until([&] { return list_rows(*next).size() == expected.size(); }));
  EXPECT_EQ(list_rows(*next), expected);
}

}  // namespace
}  // namespace sms::test
