#include "app/log_box.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace sms {

namespace {

const QChar kParagraphBreak = QChar::ParagraphSeparator;
const QChar kLineBreak = QChar::LineSeparator;
// Where a marked code keeps the code a double-click copies.
constexpr int kCodeProperty = QTextFormat::UserProperty + 1;

QString as_paragraphs(QString text) {
  text.replace(QStringLiteral("\r\n"), QString(kParagraphBreak));
  text.replace(QLatin1Char('\r'), kParagraphBreak);
  text.replace(QLatin1Char('\n'), kParagraphBreak);
  return text;
}

QTextCharFormat code_format(const QString& code) {
  QTextCharFormat format;
  format.setFontWeight(QFont::Bold);
  format.setForeground(LogBox::kCodeColour);
  format.setProperty(kCodeProperty, code);
  return format;
}

}  // namespace

// A dark red that reads well on the box's white and stands apart from its
// black text.
const QColor LogBox::kCodeColour = QColor(0xC0, 0x1C, 0x28);

LogBox::LogBox(QWidget* parent) : QPlainTextEdit(parent) {}

void LogBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const int position = cursorForPosition(event->position().toPoint()).position();
    if (const std::optional<MarkedCode> marked = marked_code_at(*this, position)) {
      QTextCursor selection(document());
      selection.setPosition(marked->from);
      selection.setPosition(marked->from + marked->length, QTextCursor::KeepAnchor);
      setTextCursor(selection);
      QApplication::clipboard()->setText(marked->code);
      event->accept();
      return;
    }
  }
  QPlainTextEdit::mouseDoubleClickEvent(event);
}

void append_to_log_box(QPlainTextEdit& box, const QString& text,
                       const std::optional<CodeMark>& mark) {
  QTextDocument& document = *box.document();
  // Positions, not a QTextCursor copy: copies share the cursor that the
  // document moves along with the insertion.
  const QTextCursor user_cursor = box.textCursor();
  const bool had_selection = user_cursor.hasSelection();
  const int anchor = user_cursor.anchor();
  const int position = user_cursor.position();

  QTextCursor end(&document);
  end.movePosition(QTextCursor::End);
  const int start = end.position();
  // Undo is switched off around the insertion so it is never recorded. That
  // also forgets what could be undone before it, as the native edit control's
  // non-undoable replace does; typing after the append undoes as usual.
  document.setUndoRedoEnabled(false);
  // Plain text, whatever format the character before the end has.
  end.insertText(as_paragraphs(text), QTextCharFormat());
  if (mark && mark->length > 0) {
    const int from = start + static_cast<int>(as_paragraphs(text.left(mark->from)).size());
    const int length = static_cast<int>(as_paragraphs(text.mid(mark->from, mark->length)).size());
    QTextCursor code(&document);
    code.setPosition(from);
    code.setPosition(from + length, QTextCursor::KeepAnchor);
    code.mergeCharFormat(code_format(mark->code));
  }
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

std::optional<MarkedCode> marked_code_at(const QPlainTextEdit& box, int position) {
  const QTextBlock block = box.document()->findBlock(position);
  // A mark is one run of text in one format: the fragment holding the
  // position, or the one ending there (a double-click lands between two
  // characters).
  for (auto fragment_at = block.begin(); !fragment_at.atEnd(); ++fragment_at) {
    const QTextFragment fragment = fragment_at.fragment();
    const int from = fragment.position();
    const int to = from + fragment.length();
    if (position < from || position > to) {
      continue;
    }
    const QVariant code = fragment.charFormat().property(kCodeProperty);
    if (code.isValid()) {
      return MarkedCode{from, fragment.length(), code.toString()};
    }
  }
  return std::nullopt;
}

}  // namespace sms
