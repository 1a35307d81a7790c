#pragma once

// Codes the program puts on the clipboard, and takes off again after a while
// unless something else was copied meanwhile. Window's thread only.

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>

namespace sms {

class CodeClipboard : public QObject {
  Q_OBJECT

 public:
  explicit CodeClipboard(QObject* parent = nullptr);

  // Puts code on the clipboard, marked as a secret for clipboard managers.
  // With clear_after above zero the clipboard is emptied that much later if
  // it still holds this code; a later copy takes over the wait.
  void copy(const QString& code, std::chrono::seconds clear_after);

 signals:
  // The wait of the last copy ended: cleared tells whether the code was still
  // there and so was taken off.
  void clear_due(bool cleared);

 private:
  void clear_if_unchanged();

  QTimer clear_timer_;
  QString copied_;
};

}  // namespace sms
