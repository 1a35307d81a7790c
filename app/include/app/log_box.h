#pragma once

// 日志框 is a QPlainTextEdit, whose document holds paragraphs rather than
// line-break characters. The log's texts end their lines with CR LF, so:
//   writing: CR LF (and a lone CR or LF, which the box could not show any
//            other way) becomes a paragraph break;
//   reading: every paragraph break (and a line break the user typed with
//            Shift+Enter) reads back as CR LF.
// A text written with CR LF line ends therefore reads back byte for byte.
//
// On top of the text, a one-time code can be marked where it stands: shown
// bold in a colour of its own, and a double-click on it selects exactly the
// code and puts it on the clipboard. The marks are formatting only; the text
// stays what was appended.

#include <QColor>
#include <QPlainTextEdit>
#include <QString>
#include <optional>

class QMouseEvent;

namespace sms {

// A code inside a text about to be appended: from, length in the text's
// UTF-16 units, and the code alone (what a double-click copies).
struct CodeMark {
  int from = 0;
  int length = 0;
  QString code;
};

class LogBox : public QPlainTextEdit {
  Q_OBJECT

 public:
  static const QColor kCodeColour;

  explicit LogBox(QWidget* parent = nullptr);

 protected:
  // A double-click on a marked code selects the code and copies it; anywhere
  // else it selects a word, as in any edit box.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// Appends text at the very end of the box whatever the caret or selection.
// The user's selection and caret stay where they were (a caret at the end
// follows the end), the insertion is not recorded for undo, and the box
// scrolls to show its end. With a mark, the code inside the text is marked.
void append_to_log_box(QPlainTextEdit& box, const QString& text,
                       const std::optional<CodeMark>& mark = std::nullopt);

// The box's text with CR LF line ends.
QString log_box_text(const QPlainTextEdit& box);

// The code marked at a document position, if any, with the place of its mark.
struct MarkedCode {
  int from = 0;
  int length = 0;
  QString code;
};
std::optional<MarkedCode> marked_code_at(const QPlainTextEdit& box, int position);

}  // namespace sms
