#pragma once

// Code page 936 texts at the edge of Qt.

#include <QString>

#include "text/codepage.h"
#include "text/types.h"

namespace sms {

inline QString to_qstring(const Text& text) {
  return QString::fromStdU16String(ansi_to_utf16(text));
}

inline Text to_text(const QString& text) {
  return utf16_to_ansi(text.toStdU16String());
}

}  // namespace sms
