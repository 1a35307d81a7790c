#include "app/log_box.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace sms {

namespace {

const QChar kParagraphBreak = QChar::ParagraphSeparator;
const QChar kLineBreak = QChar::LineSeparator;

QString as_paragraphs(QString text) {
  text.replace(QStringLiteral("\r\n"), QString(kParagraphBreak));
  text.replace(QLatin1Char('\r'), kParagraphBreak);
  text.replace(QLatin1Char('\n'), kParagraphBreak);
  return text;
}

}  // namespace

void append_to_log_box(QPlainTextEdit& box, const QString& text) {
  QTextDocument& document = *box.document();
  // Positions, not a QTextCursor copy: copies share the cursor that the
  // document moves along with the insertion.
  const QTextCursor user_cursor = box.textCursor();
  const bool had_selection = user_cursor.hasSelection();
  const int anchor = user_cursor.anchor();
  const int position = user_cursor.position();

  QTextCursor end(&document);
  end.movePosition(QTextCursor::End);
  // Undo is switched off around the insertion so it is never recorded. That
  // also forgets what could be undone before it, as the native edit control's
  // non-undoable replace does; typing after the append undoes as usual.
  document.setUndoRedoEnabled(false);
  end.insertText(as_paragraphs(text));
  document.setUndoRedoEnabled(true);

  if (had_selection) {
    // A selection reaching the old end would otherwise grow over the new text.
    QTextCursor restored(&document);
    restored.setPosition(anchor);
    restored.setPosition(position, QTextCursor::KeepAnchor);
    box.setTextCursor(restored);
  }
  QScrollBar& scroll_bar = *box.verticalScrollBar();
  scroll_bar.setValue(scroll_bar.maximum());
}

QString log_box_text(const QPlainTextEdit& box) {
  QString text = box.document()->toRawText();
  text.replace(kParagraphBreak, QStringLiteral("\r\n"));
  text.replace(kLineBreak, QStringLiteral("\r\n"));
  return text;
}

}  // namespace sms
