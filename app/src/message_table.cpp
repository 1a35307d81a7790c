#include "message_table.h"

#include <QAbstractTextDocumentLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPoint>
#include <QTableWidget>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "app/log_box.h"
#include "codes/verification_code.h"
#include "qt_text.h"

namespace sms {

void set_up_message_table(QTableWidget& table, const QStringList& headings, int content_column) {
  table.setColumnCount(static_cast<int>(headings.size()));
  table.setHorizontalHeaderLabels(headings);
  table.setSelectionBehavior(QAbstractItemView::SelectRows);
  table.setSelectionMode(QAbstractItemView::SingleSelection);
  table.setEditTriggers(QAbstractItemView::NoEditTriggers);
  table.setWordWrap(false);
  table.verticalHeader()->setVisible(false);
  table.horizontalHeader()->setSectionResizeMode(content_column, QHeaderView::Stretch);
  table.setItemDelegateForColumn(content_column, new CodeSpanDelegate(&table));
}

QTableWidgetItem* make_text_item(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

QTableWidgetItem* make_content_item(const Text& content) {
  QTableWidgetItem* item = make_text_item(to_qstring(content));
  item->setToolTip(item->text());  // a long content is cut at the cell's edge
  if (const std::optional<VerificationCode> code = find_verification_code(content)) {
    const auto from = static_cast<int>(to_qstring(content.substr(0, code->offset)).size());
    const auto length =
        static_cast<int>(to_qstring(content.substr(code->offset, code->length)).size());
    item->setData(kCodeSpanRole, QPoint(from, length));
    item->setData(kRowCodeRole, QString::fromStdString(code->code));
  }
  return item;
}

QString row_code(const QTableWidget& table, int row) {
  for (int column = 0; column < table.columnCount(); ++column) {
    if (const QTableWidgetItem* item = table.item(row, column)) {
      const QString code = item->data(kRowCodeRole).toString();
      if (!code.isEmpty()) {
        return code;
      }
    }
  }
  return {};
}

void CodeSpanDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  const QVariant span = index.data(kCodeSpanRole);
  if (!span.isValid()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // The cell as usual, without its text; then the text with the code bold.
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  const QString text = cell.text;
  cell.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget != nullptr ? widget->style() : nullptr;
  if (style != nullptr) {
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
  }

  QTextDocument document;
  document.setDefaultFont(cell.font);
  document.setDocumentMargin(0);
  document.setPlainText(text);
  QTextCursor code(&document);
  code.setPosition(span.toPoint().x());
  code.setPosition(span.toPoint().x() + span.toPoint().y(), QTextCursor::KeepAnchor);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  bold.setForeground(LogBox::kCodeColour);
  code.mergeCharFormat(bold);

  const QRect area = style != nullptr
                         ? style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget)
                         : option.rect;
  painter->save();
  painter->translate(
      area.topLeft() +
      QPoint(0, std::max(0, (area.height() - static_cast<int>(document.size().height())) / 2)));
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette = cell.palette;
  if (cell.state & QStyle::State_Selected) {
    context.palette.setColor(QPalette::Text, cell.palette.color(QPalette::HighlightedText));
  }
  context.clip = QRectF(0, 0, area.width(), area.height());
  painter->setClipRect(context.clip);
  document.documentLayout()->draw(painter, context);
  painter->restore();
}

}  // namespace sms
