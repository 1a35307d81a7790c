// Fresh verification codes: a desktop notification with the action "复制",
// and the clipboard, as the settings say.

#include <QDebug>

#include "app/code_clipboard.h"
#include "app/desktop_notifications.h"
#include "app/main_window.h"
#include "codes/message_filter.h"
#include "codes/message_service.h"
#include "codes/verification_code.h"
#include "qt_text.h"
#include "sites/new_messages.h"
#include "text/codepage.h"

namespace sms {

using namespace literals;

namespace {

// "云途出行 · 17012345678"; "新验证码 · 17012345678" when the message names
// no service.
QString notification_summary(const std::optional<Text>& service, const Text& phone_number) {
  return QStringLiteral("%1 · %2").arg(service ? to_qstring(*service) : QStringLiteral("新验证码"),
                                       to_qstring(phone_number));
}

}  // namespace

void MainWindow::deliver_fresh_codes(const MessagePoll& poll, const MessageRunResult& result) {
  // A site and number other than the last poll's start over: what their page
  // shows at its first poll was already there.
  for (const Message& message :
       fresh_messages_->take(slot_site(poll.interface_number).target.definition.id,
                             poll.phone_number, result.records)) {
    deliver_code(poll.phone_number, message);
  }
}

void MainWindow::deliver_code(const Text& phone_number, const Message& message) {
  const CodeSettings& wanted = settings_.codes;
  const std::optional<VerificationCode> code = find_verification_code(message.content);
  if (!code || !message_is_from(wanted.from, message.source, message.content)) {
    return;
  }
  const QString code_text = QString::fromStdString(code->code);
  if (wanted.copy) {
    copy_code(code_text);
  }
  if (wanted.notify) {
    notifications_->show(notification_summary(find_service(message.content), phone_number),
                         code_text, to_qstring(message.content));
  }
}

void MainWindow::copy_code(const QString& code) {
  clipboard_->copy(code, settings_.codes.clear_after);
}

void MainWindow::say_notifications_unavailable(const QString& reason) {
  if (said_notifications_unavailable_) {
    return;  // every later code is tried again, and fails as quietly
  }
  said_notifications_unavailable_ = true;
  qWarning("sms-receiver: no desktop notification: %s", qUtf8Printable(reason));
  append_text("桌面通知不可用：没有找到通知服务，新的验证码只显示在日志中。\r\n"_gbk);
}

}  // namespace sms
