/*
 * Sends notifications in two asynchronous steps. Until the server has said whether it renders
 * markup, show() queues them in waiting_; the answer fixes the form of the body and lets the queue
 * out, and later ones go straight to send(). The reply to Notify brings an id, which shown_ pairs
 * with the code, so that an action signal carrying only that id finds its code again. A failed
 * Notify forgets the markup answer, and the next show() asks anew.
 */
#include "app/desktop_notifications.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>

namespace sms {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kCopyAction = QStringLiteral("copy");

// A notification nobody closed or acted on is forgotten after this many newer
// ones; its action then does nothing.
constexpr std::size_t kRememberedNotifications = 32;
// Message texts on public numbers can be long; the body shows this much.
constexpr qsizetype kMaxBodyText = 300;

QDBusMessage call(const QString& method) {
  return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

}  // namespace

DesktopNotifications::DesktopNotifications(std::optional<QDBusConnection> bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

// show() calls this before anything is sent, so both signals are subscribed to by the time a
// notification can be acted on. While the bus is not connected listening_ stays false, and a later
// call tries again.
QDBusConnection& DesktopNotifications::bus() {
  if (!bus_) {
    bus_ = QDBusConnection::sessionBus();
  }
  if (!listening_ && bus_->isConnected()) {
    listening_ = true;
    bus_->connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(on_action_invoked(uint, QString)));
    bus_->connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(on_notification_closed(uint, uint)));
  }
  return *bus_;
}

void DesktopNotifications::show(const QString& summary, const QString& code, const QString& text) {
  if (!bus().isConnected()) {
    fail(bus().lastError().message());
    return;
  }
  Pending notification{summary, code, text};
  if (body_markup_) {
    send(notification);
    return;
  }
  waiting_.push_back(std::move(notification));
  ask_capabilities();
}

void DesktopNotifications::ask_capabilities() {
  // One question in flight serves all that queue up behind it: three show() calls before the
  // answer make one GetCapabilities call, then three Notify calls.
  if (asking_) {
    return;
  }
  asking_ = true;
  auto* watcher =
      new QDBusPendingCallWatcher(bus().asyncCall(call(QStringLiteral("GetCapabilities"))), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          &DesktopNotifications::on_capabilities);
}

void DesktopNotifications::on_capabilities(QDBusPendingCallWatcher* watcher) {
  watcher->deleteLater();
  asking_ = false;
  const QDBusPendingReply<QStringList> reply = *watcher;
  std::vector<Pending> waiting;
  // Emptied before fail() can emit: on an error these notifications are dropped with a single
  // report, and one shown from a handler of unavailable() queues for a new question.
  waiting.swap(waiting_);
  if (reply.isError()) {
    // Asked again with the next notification: the service may start later.
    fail(reply.error().message());
    return;
  }
  body_markup_ = reply.value().contains(QStringLiteral("body-markup"));
  for (const Pending& notification : waiting) {
    send(notification);
  }
}

// Needs body_markup_ to hold a value, as it is dereferenced below: show() checks it first, and
// on_capabilities() has just set it.
void DesktopNotifications::send(const Pending& notification) {
  QString text = notification.text;
  // Cut before the escaping, which could otherwise lose half of an entity such as "&lt;". A text
  // of 350 UTF-16 units goes out as 300 and the ellipsis.
  if (text.size() > kMaxBodyText) {
    text = text.left(kMaxBodyText) + QChar(0x2026);
  }
  // A server that renders markup would turn a message's "<a href=…>" or
  // "<img …>" into a link or a picture: the message's text goes as text.
  const QString body = *body_markup_
                           ? QStringLiteral("<b>%1</b>\n%2")
                                 .arg(notification.code.toHtmlEscaped(), text.toHtmlEscaped())
                           : notification.code + QLatin1Char('\n') + text;
  QDBusMessage message = call(QStringLiteral("Notify"));
  message << QStringLiteral("sms-receiver")  // app_name
          << uint{0}                         // replaces_id: a new one
          << QStringLiteral("sms-receiver")  // app_icon
          << notification.summary << body << QStringList{kCopyAction, QStringLiteral("复制")}
          << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("sms-receiver")}}
          << int{-1};  // expire_timeout: the server's own
  auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(message), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, code = notification.code](QDBusPendingCallWatcher* finished) {
            on_sent(finished, code);
          });
}

void DesktopNotifications::on_sent(QDBusPendingCallWatcher* watcher, const QString& code) {
  watcher->deleteLater();
  const QDBusPendingReply<uint> reply = *watcher;
  if (reply.isError()) {
    body_markup_.reset();  // whoever answers next may render differently
    fail(reply.error().message());
    return;
  }
  shown_.emplace_back(reply.value(), code);
  // The 33rd entry pushes out the oldest, so at most 32 remain.
  if (shown_.size() > kRememberedNotifications) {
    shown_.pop_front();
  }
}

void DesktopNotifications::on_action_invoked(uint id, const QString& action_key) {
  if (action_key != kCopyAction) {
    return;
  }
  // An id that is not in shown_, because it was forgotten or belongs to another program's
  // notification, emits nothing. A match stays in the queue until its closing is signalled or
  // newer ones push it out.
  const auto shown = std::find_if(shown_.begin(), shown_.end(), [id](const auto& notification) {
    return notification.first == id;
  });
  if (shown != shown_.end()) {
    emit copy_requested(shown->second);
  }
}

void DesktopNotifications::on_notification_closed(uint id, uint /*reason*/) {
  std::erase_if(shown_, [id](const auto& notification) { return notification.first == id; });
}

void DesktopNotifications::fail(const QString& reason) {
  emit unavailable(reason);
}

}  // namespace sms
