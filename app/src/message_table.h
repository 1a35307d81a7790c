#pragma once

// A table of messages as the window's dialogs show them: each message's
// content with its one-time code in bold, where it stands, and the code
// itself kept on the row for a double-click (or Enter) to copy.

#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

#include "text/types.h"

class QTableWidget;
class QTableWidgetItem;

namespace sms {

// The code a row holds ("" none), kept on every cell of the row.
inline constexpr int kRowCodeRole = Qt::UserRole + 1;
// Where the code stands in a content cell's text: QPoint(from, length) in
// UTF-16 units; not set when the content holds no code.
inline constexpr int kCodeSpanRole = Qt::UserRole + 2;

// A table of messages as the dialogs show them: whole rows selected one at
// a time, nothing editable, no row numbers, the content column stretched and
// painted with its code in bold.
void set_up_message_table(QTableWidget& table, const QStringList& headings, int content_column);

// A cell of plain text, not editable.
QTableWidgetItem* make_text_item(const QString& text);

// The content cell of a message, its code found and marked.
QTableWidgetItem* make_content_item(const Text& content);

// The code of the row a cell is in; "" when it holds none.
QString row_code(const QTableWidget& table, int row);

// Paints a content cell with its code in bold, in the log's code colour.
class CodeSpanDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

}  // namespace sms
