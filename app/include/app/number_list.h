#pragma once

// 超级列表框1: the three-column number list ("序号", "国家", "手机号码").
// Whole rows are selected, several at once with Ctrl and Shift; the rows keep
// the order they were inserted in, and a click on a header changes nothing.

#include <QTreeWidget>

class QMouseEvent;

namespace sms {

class NumberList : public QTreeWidget {
  Q_OBJECT

 public:
  static constexpr int kColumnCount = 3;

  explicit NumberList(QWidget* parent = nullptr);

  // A row with the cells' alignments of this list.
  static QTreeWidgetItem* make_row();

  // Brings the row into view by scrolling up or down only: the columns stay
  // where the user left them, whichever cell was clicked.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 signals:
  // The left button was pressed and released inside the rows area, on a row
  // or on empty space. Emitted after the list has updated its selection for
  // the click.
  void left_clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool left_pressed_inside_ = false;
};

}  // namespace sms
