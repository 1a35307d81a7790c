// The control operations on the window's thread.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/number_list.h"
#include "text/codepage.h"
#include "window_test_support.h"

namespace sms::test {
namespace {

using namespace literals;

using ControlOperationsTest = WindowTest;

TEST_F(ControlOperationsTest, InsertRowPlacesRowsAndReturnsTheirIndex) {
  MainWindow& w = window();
  EXPECT_EQ(w.insert_row(0, "b"), 0);
  EXPECT_EQ(w.insert_row(0, "a"), 0);
  EXPECT_EQ(w.insert_row(-1, "d"), 2);  // negative: appended
  EXPECT_EQ(w.insert_row(2, "c"), 2);
  EXPECT_EQ(w.insert_row(99, "e"), 4);  // past the end: appended
  std::vector<Text> first_cells;
  for (const NumberRow& row : list_rows(w)) {
    first_cells.push_back(row.sequence);
  }
  EXPECT_EQ(first_cells, (std::vector<Text>{"a", "b", "c", "d", "e"}));
}

TEST_F(ControlOperationsTest, CellTextIsWholeAndOutsideCellsAreEmpty) {
  MainWindow& w = window();
  w.insert_row(0, "1");
  w.set_cell_text(0, 1, "+86");
  const Text long_text(5000, '7');
  w.set_cell_text(0, 2, long_text);
  w.set_cell_text(0, 3, "ignored");
  w.set_cell_text(5, 0, "ignored");
  EXPECT_EQ(w.cell_text(0, 0), "1");
  EXPECT_EQ(w.cell_text(0, 1), "+86");
  EXPECT_EQ(w.cell_text(0, 2), long_text);
  EXPECT_EQ(w.cell_text(0, 3), "");
  EXPECT_EQ(w.cell_text(1, 0), "");
  EXPECT_EQ(w.cell_text(-1, 0), "");

  w.set_cell_text(0, 1, "中国"_gbk);
  EXPECT_EQ(w.cell_text(0, 1), "中国"_gbk);
  EXPECT_EQ(w.超级列表框1->topLevelItem(0)->text(1), QString::fromUtf8("中国"));
}

TEST_F(ControlOperationsTest, SelectedRowsAscendAndClearRowsEmptiesTheList) {
  MainWindow& w = window();
  for (int row = 0; row < 5; ++row) {
    w.insert_row(-1, std::to_string(row + 1));
  }
  EXPECT_TRUE(w.selected_rows().empty());
  w.超级列表框1->topLevelItem(3)->setSelected(true);
  w.超级列表框1->topLevelItem(1)->setSelected(true);
  w.超级列表框1->topLevelItem(4)->setSelected(true);
  EXPECT_EQ(w.selected_rows(), (std::vector<int>{1, 3, 4}));
  w.clear_rows();
  EXPECT_EQ(w.超级列表框1->topLevelItemCount(), 0);
  EXPECT_TRUE(w.selected_rows().empty());
  EXPECT_EQ(w.超级列表框1->columnCount(), 3);  // the columns stay
}

TEST_F(ControlOperationsTest, PhoneBoxAndButtonCaptionReadBackWhatWasWritten) {
  MainWindow& w = window();
  w.write_text("13800000000");
  EXPECT_EQ(w.手机号码框->text(), QStringLiteral("13800000000"));
  w.write_text(" 号码 "_gbk);
  EXPECT_EQ(w.read_text(), " 号码 "_gbk);
  w.手机号码框->clear();
  QTest::keyClicks(w.手机号码框, "1380");
  EXPECT_EQ(w.read_text(), "1380");

  w.write_caption("停止获取"_gbk);
  EXPECT_EQ(w.按钮1->text(), QString::fromUtf8("停止获取"));
  EXPECT_EQ(w.read_caption(), "停止获取"_gbk);

  w.set_caption("标题"_gbk);
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("标题"));
}

TEST_F(ControlOperationsTest, SetPeriodStartsRestartsAndStopsTheTimer) {
  MainWindow& w = window();
  QTimer& timer = *w.时钟1;

  w.set_period(0);  // stopping a stopped timer changes nothing
  EXPECT_FALSE(timer.isActive());

  w.set_period(4000);
  EXPECT_TRUE(timer.isActive());
  EXPECT_EQ(w.period(), 4000);
  ASSERT_TRUE(wait_until([&] { return timer.remainingTime() <= 3700; }));
  const int remaining = timer.remainingTime();

  // The period it already has: the timer keeps running from where it was.
  w.set_period(4000);
  EXPECT_LE(timer.remainingTime(), remaining);

  // A new period restarts it: the first tick is a whole new period away.
  w.set_period(3000);
  EXPECT_EQ(w.period(), 3000);
  EXPECT_GT(timer.remainingTime(), 2800);

  w.set_period(-1);
  EXPECT_FALSE(timer.isActive());
  EXPECT_EQ(w.period(), 0);
}

}  // namespace
}  // namespace sms::test
