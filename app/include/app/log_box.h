#pragma once

// 日志框 is a QPlainTextEdit, whose document holds paragraphs rather than
// line-break characters. The log's texts end their lines with CR LF, so:
//   writing: CR LF (and a lone CR or LF, which the box could not show any
//            other way) becomes a paragraph break;
//   reading: every paragraph break (and a line break the user typed with
//            Shift+Enter) reads back as CR LF.
// A text written with CR LF line ends therefore reads back byte for byte.

#include <QString>

class QPlainTextEdit;

namespace sms {

// Appends text at the very end of the box whatever the caret or selection.
// The user's selection and caret stay where they were (a caret at the end
// follows the end), the insertion is not recorded for undo, and the box
// scrolls to show its end.
void append_to_log_box(QPlainTextEdit& box, const QString& text);

// The box's text with CR LF line ends.
QString log_box_text(const QPlainTextEdit& box);

}  // namespace sms
