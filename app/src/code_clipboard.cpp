/*
 * One single-shot timer and the text of the last copy serve every copy: copy() restarts or stops
 * the timer, and its timeout compares the clipboard's text with that copy before clearing.
 */
#include "app/code_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>

namespace sms {

CodeClipboard::CodeClipboard(QObject* parent) : QObject(parent) {
  clear_timer_.setSingleShot(true);
  connect(&clear_timer_, &QTimer::timeout, this, &CodeClipboard::clear_if_unchanged);
}

void CodeClipboard::copy(const QString& code, std::chrono::seconds clear_after) {
  auto data = std::make_unique<QMimeData>();
  data->setText(code);
  // Clipboard managers that honour it keep no history of the code.
  data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
  QGuiApplication::clipboard()->setMimeData(data.release());  // the clipboard owns it
  copied_ = code;
  if (clear_after.count() > 0) {
    clear_timer_.start(clear_after);
  } else {
    // A wait left from an earlier copy would otherwise run out on this code, which is meant to
    // stay.
    clear_timer_.stop();
  }
}

void CodeClipboard::clear_if_unchanged() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const bool unchanged = clipboard->text() == copied_;
  if (unchanged) {
    clipboard->clear();
  }
  copied_.clear();
  emit clear_due(unchanged);
}

}  // namespace sms
