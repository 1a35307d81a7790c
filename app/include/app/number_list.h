#pragma once

// 超级列表框1: the three-column number list ("序号", "国家", "手机号码").
// Whole rows are selected, several at once with Ctrl and Shift; the rows keep
// the order they were inserted in, and a click on one of those headers
// changes nothing.
//
// A scan of the numbers adds two columns to the right, "最近短信" (how old the
// newest message is) and "已收到" (the services that wrote to the number); a
// click on either's header sorts the rows by it, and a second click the other
// way round, the rows without a value last either way.

#include <QTreeWidget>

class QEvent;
class QMouseEvent;

namespace sms {

class NumberList : public QTreeWidget {
  Q_OBJECT

 public:
  static constexpr int kColumnCount = 3;
  // The scan's columns, after the first three.
  static constexpr int kAgeColumn = 3;
  static constexpr int kServicesColumn = 4;
  // What a scan's cell sorts by (a whole number of seconds, a text); a cell
  // without it sorts last.
  static constexpr int kSortRole = Qt::UserRole + 1;

  explicit NumberList(QWidget* parent = nullptr);

  // Adds the scan's two columns, empty, or leaves them be; takes them away.
  void show_scan_columns();
  void hide_scan_columns();
  bool scan_columns_shown() const;

  // Sorts the rows by a scan column, as a click on its header does.
  void sort_by_scan_column(int column, Qt::SortOrder order);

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
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void on_header_clicked(int column);
  void show_sort_indicator();

  bool left_pressed_inside_ = false;
  int header_pressed_ = -1;  // the header section the left button went down on
  QPoint header_pressed_at_;
  int sorted_by_ = -1;  // the scan column the rows were last sorted by
  Qt::SortOrder sorted_order_ = Qt::AscendingOrder;
};

}  // namespace sms
