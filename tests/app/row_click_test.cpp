// Clicks in the number list and what reaches 手机号码框.

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "app/number_list.h"
#include "text/codepage.h"
#include "window_test_support.h"

namespace sms::test {
namespace {

using namespace literals;

// Puts five rows in the list before each test. The number in row r ends in the digit r, so the
// text of the box tells which row it was copied from.
class RowClickTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    for (int row = 0; row < kRows; ++row) {
      // The tests rely on -1 adding the row at the end: click(2) has to find number(2). The first
      // column counts from 1, the row index from 0.
      const int index = window().insert_row(-1, std::to_string(row + 1));
      window().set_cell_text(index, 1, "+86");
      window().set_cell_text(index, 2, number(row));
    }
  }

  // number(2) is "13800000002". From row 10 on the result is one digit longer, but still different
  // for each row.
  static Text number(int row) { return "1380000000" + std::to_string(row); }

  void click(int row, Qt::KeyboardModifiers modifiers = {},
             Qt::MouseButton button = Qt::LeftButton) {
    // An item view takes its mouse events on the viewport, so the click goes there and not to the
    // list widget itself.
    QTest::mouseClick(list().viewport(), button, modifiers, row_centre(window(), row));
  }

  void click_below_the_rows() {
    const QRect last = list().visualItemRect(list().topLevelItem(kRows - 1));
    // Three row heights under the last row. The check that follows makes sure the point is still
    // inside the viewport; a click outside it would show nothing about empty space. A failed
    // ASSERT here leaves this helper, not the calling test.
    const QPoint below(last.center().x(), last.bottom() + 3 * last.height());
    ASSERT_TRUE(list().viewport()->rect().contains(below));
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, below);
  }

  NumberList& list() { return *window().超级列表框1; }
  Text box() { return window().read_text(); }

  static constexpr int kRows = 5;
};

TEST_F(RowClickTest, PlainClickSelectsTheRowAndReplacesWhatWasTyped) {
  // Text is typed first so that the test can tell replacing from appending: the box has to hold
  // the number and nothing of "typed".
  QTest::keyClicks(window().手机号码框, "typed");
  click(2);
  EXPECT_EQ(window().selected_rows(), std::vector<int>{2});
  EXPECT_EQ(box(), number(2));
}

TEST_F(RowClickTest, CtrlClickKeepsTheTopmostSelectedRowsNumber) {
  click(2);
  click(4, Qt::ControlModifier);  // added below: the upper row's number stays
  EXPECT_EQ(window().selected_rows(), (std::vector<int>{2, 4}));
  EXPECT_EQ(box(), number(2));

  click(0, Qt::ControlModifier);  // added above: now that row is the topmost
  EXPECT_EQ(window().selected_rows(), (std::vector<int>{0, 2, 4}));
  EXPECT_EQ(box(), number(0));

  // A click that deselects also refreshes the box: row 0 goes, rows 2 and 4 remain, and the box
  // returns from number(0) to number(2).
  click(0, Qt::ControlModifier);  // taken away again
  EXPECT_EQ(window().selected_rows(), (std::vector<int>{2, 4}));
  EXPECT_EQ(box(), number(2));
}

TEST_F(RowClickTest, ShiftClickTakesTheTopOfTheRange) {
  click(3);
  // The plain click on row 3 set the anchor, so the range runs upwards from there to row 1.
  click(1, Qt::ShiftModifier);
  EXPECT_EQ(window().selected_rows(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(box(), number(1));
}

TEST_F(RowClickTest, ClicksThatLeaveNoRowSelectedLeaveTheBoxAlone) {
  click(1);
  click(1, Qt::ControlModifier);  // deselects the only selected row
  EXPECT_TRUE(window().selected_rows().empty());
  EXPECT_EQ(box(), number(1));

  window().write_text("typed");
  click_below_the_rows();
  EXPECT_TRUE(window().selected_rows().empty());
  EXPECT_EQ(box(), "typed");
}

TEST_F(RowClickTest, ClickInAnEmptyListLeavesTheBoxAlone) {
  window().clear_rows();
  window().write_text("typed");
  QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, list().viewport()->rect().center());
  EXPECT_EQ(box(), "typed");
}

TEST_F(RowClickTest, RightClicksAndArrowKeysDoNotCopy) {
  click(1);
  ASSERT_EQ(box(), number(1));

  click(3, {}, Qt::RightButton);
  EXPECT_EQ(box(), number(1));

  list().setFocus();
  QTest::keyClick(&list(), Qt::Key_Down);
  QTest::keyClick(&list(), Qt::Key_Down);
  // The selection has to have moved off row 1; otherwise the unchanged box would not show that a
  // selection can change without a copy.
  EXPECT_NE(window().selected_rows(), std::vector<int>{1});
  EXPECT_EQ(box(), number(1));
}

TEST_F(RowClickTest, RowWithAnEmptyNumberEmptiesTheBox) {
  // A selected row with an empty number still counts as a row to copy from, unlike a click that
  // leaves no row selected, which keeps the typed text.
  window().set_cell_text(2, 2, "");
  window().write_text("typed");
  click(2);
  EXPECT_EQ(box(), "");
}

TEST_F(RowClickTest, ClickingACellKeepsTheColumnsInPlace) {
  // Thirty-five more rows bring the list to 40, far more than it can show, so that the End key has
  // somewhere to scroll to.
  for (int row = kRows; row < 40; ++row) {
    window().set_cell_text(window().insert_row(-1, std::to_string(row + 1)), 2, number(row));
  }
  QHeaderView& header = *list().header();
  // The columns are wider than the view.
  ASSERT_TRUE(wait_until([&] { return list().horizontalScrollBar()->maximum() > 0; }, 2000));
  // The middle of the number column. With widths of 50, 50 and 120 it lies at 100 + 60 = 160, in
  // view even though the column's right edge is cut off. A tree view would by default scroll
  // sideways to bring such a cell fully into view.
  const QPoint number_cell(header.sectionViewportPosition(2) + header.sectionSize(2) / 2,
                           row_centre(window(), 3).y());
  QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, number_cell);
  EXPECT_EQ(box(), number(3));
  EXPECT_EQ(list().horizontalScrollBar()->value(), 0);
  EXPECT_EQ(header.sectionViewportPosition(0), 0);

  // Rows further down still scroll into view.
  QTest::keyClick(&list(), Qt::Key_End);
  EXPECT_GT(list().verticalScrollBar()->value(), 0);
  EXPECT_EQ(list().horizontalScrollBar()->value(), 0);
}

// Each header is clicked twice because the rows already stand in ascending order: a first sort
// could leave them as they are, and a second, descending one would show.
TEST_F(RowClickTest, HeaderClicksChangeNothing) {
  click(2);
  const std::vector<NumberRow> rows = list_rows(window());
  QHeaderView& header = *list().header();
  for (int column = 0; column < 3; ++column) {
    const QPoint centre(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
                        header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, centre);
  }
  EXPECT_EQ(list_rows(window()), rows);
  EXPECT_EQ(window().selected_rows(), std::vector<int>{2});
  EXPECT_EQ(box(), number(2));
  EXPECT_FALSE(header.isSortIndicatorShown());
}

}  // namespace
}  // namespace sms::test
