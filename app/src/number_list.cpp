#include "app/number_list.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>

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
  // The headers give the feedback of a click; sorting stays off, so a click
  // changes nothing.
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(false);
  for (int column = 0; column < kColumnCount; ++column) {
    header->resizeSection(column, kColumns[column].width);
  }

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
