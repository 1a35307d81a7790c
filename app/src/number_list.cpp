#include "app/number_list.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <algorithm>

namespace sms {

namespace {

struct Column {
  const char* caption;
  int width;
  Qt::Alignment alignment;
};

const Column kColumns[NumberList::kColumnCount] = {
    {"序号", 50, Qt::AlignLeft | Qt::AlignVCenter},
    {"国家", 50, Qt::AlignCenter},
    {"手机号码", 120, Qt::AlignCenter},
};

const Column kScanColumns[2] = {
    {"最近短信", 64, Qt::AlignCenter},
    {"已收到", 140, Qt::AlignLeft | Qt::AlignVCenter},
};

// Whether row a goes before row b, sorting by column: the cells with a value
// first, in the order asked, then those without, in the order they stood.
bool sorts_before(const QTreeWidgetItem* a, const QTreeWidgetItem* b, int column,
                  Qt::SortOrder order) {
  const QVariant first = a->data(column, NumberList::kSortRole);
  const QVariant second = b->data(column, NumberList::kSortRole);
  if (!first.isValid() || !second.isValid()) {
    return first.isValid() && !second.isValid();
  }
  const bool less = column == NumberList::kAgeColumn
                        ? first.toLongLong() < second.toLongLong()
                        : first.toString().compare(second.toString()) < 0;
  const bool greater = column == NumberList::kAgeColumn
                           ? second.toLongLong() < first.toLongLong()
                           : second.toString().compare(first.toString()) < 0;
  return order == Qt::AscendingOrder ? less : greater;
}

}  // namespace

NumberList::NumberList(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(kColumnCount);
  QTreeWidgetItem* header_row = headerItem();
  for (int column = 0; column < kColumnCount; ++column) {
    header_row->setText(column, QString::fromUtf8(kColumns[column].caption));
    header_row->setTextAlignment(column, kColumns[column].alignment);
  }
  QHeaderView* header = this->header();
  header->setStretchLastSection(false);
  header->setSectionsMovable(false);
  header->setSectionResizeMode(QHeaderView::Interactive);
  // Sorting stays off (below), which makes the headers take no click again:
  // a click on one of the three changes nothing.
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(false);
  for (int column = 0; column < kColumnCount; ++column) {
    header->resizeSection(column, kColumns[column].width);
  }
  // With sorting off the headers take no clicks, and the first three stay
  // so; a click on a scan column's header is seen here instead.
  header->viewport()->installEventFilter(this);

  // A flat list, one line per number.
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSortingEnabled(false);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(false);

  QPalette colours = palette();
  colours.setColor(QPalette::Base, Qt::white);
  colours.setColor(QPalette::Text, Qt::black);
  setPalette(colours);
}

QTreeWidgetItem* NumberList::make_row() {
  auto* row = new QTreeWidgetItem;
  for (int column = 0; column < kColumnCount; ++column) {
    row->setTextAlignment(column, kColumns[column].alignment);
  }
  return row;
}

void NumberList::show_scan_columns() {
  if (scan_columns_shown()) {
    return;
  }
  setColumnCount(kColumnCount + 2);
  QTreeWidgetItem* header_row = headerItem();
  for (int i = 0; i < 2; ++i) {
    header_row->setText(kColumnCount + i, QString::fromUtf8(kScanColumns[i].caption));
    header_row->setTextAlignment(kColumnCount + i, kScanColumns[i].alignment);
    header()->resizeSection(kColumnCount + i, kScanColumns[i].width);
  }
}

void NumberList::hide_scan_columns() {
  sorted_by_ = -1;
  header()->setSortIndicatorShown(false);
  setColumnCount(kColumnCount);
}

bool NumberList::scan_columns_shown() const {
  return columnCount() > kColumnCount;
}

void NumberList::sort_by_scan_column(int column, Qt::SortOrder order) {
  if (!scan_columns_shown() || (column != kAgeColumn && column != kServicesColumn)) {
    return;
  }
  const QTreeWidgetItem* current = currentItem();
  QList<QTreeWidgetItem*> selected = selectedItems();
  QList<QTreeWidgetItem*> rows = invisibleRootItem()->takeChildren();
  std::stable_sort(rows.begin(), rows.end(),
                   [column, order](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
                     return sorts_before(a, b, column, order);
                   });
  addTopLevelItems(rows);
  for (QTreeWidgetItem* row : selected) {
    row->setSelected(true);
  }
  if (current != nullptr) {
    setCurrentItem(const_cast<QTreeWidgetItem*>(current), 0, QItemSelectionModel::NoUpdate);
  }
  sorted_by_ = column;
  sorted_order_ = order;
  show_sort_indicator();
}

void NumberList::show_sort_indicator() {
  header()->setSortIndicatorShown(sorted_by_ >= 0);
  if (sorted_by_ >= 0) {
    header()->setSortIndicator(sorted_by_, sorted_order_);
  }
}

void NumberList::on_header_clicked(int column) {
  if (!scan_columns_shown() || column < kColumnCount) {
    return;  // the first three columns' headers sort nothing
  }
  const Qt::SortOrder order = sorted_by_ == column && sorted_order_ == Qt::AscendingOrder
                                  ? Qt::DescendingOrder
                                  : Qt::AscendingOrder;
  sort_by_scan_column(column, order);
}

bool NumberList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == header()->viewport() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    if (mouse->button() == Qt::LeftButton && event->type() == QEvent::MouseButtonPress) {
      header_pressed_at_ = at;
      header_pressed_ = header()->logicalIndexAt(at);
    } else if (mouse->button() == Qt::LeftButton) {
      // A click, not the drag that resizes a column.
      const bool still =
          (at - header_pressed_at_).manhattanLength() < QApplication::startDragDistance();
      const int section = header()->logicalIndexAt(at);
      if (still && section >= 0 && section == header_pressed_) {
        on_header_clicked(section);
      }
      header_pressed_ = -1;
    }
  }
  return QTreeWidget::eventFilter(watched, event);
}

void NumberList::scrollTo(const QModelIndex& index, ScrollHint hint) {
  QScrollBar& sideways = *horizontalScrollBar();
  const int columns_at = sideways.value();
  QTreeWidget::scrollTo(index, hint);
  sideways.setValue(columns_at);
}

void NumberList::mousePressEvent(QMouseEvent* event) {
  left_pressed_inside_ = event->button() == Qt::LeftButton;
  QTreeWidget::mousePressEvent(event);
}

void NumberList::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = left_pressed_inside_ && event->button() == Qt::LeftButton &&
                     viewport()->rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton) {
    left_pressed_inside_ = false;
  }
  // The selection is final only once the view has seen the release (a press
  // on a row of a multiple selection selects that row alone on release).
  QTreeWidget::mouseReleaseEvent(event);
  if (click) {
    emit left_clicked();
  }
}

}  // namespace sms
