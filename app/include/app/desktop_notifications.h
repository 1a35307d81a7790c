#pragma once

// Desktop notifications through the desktop's notification service
// (org.freedesktop.Notifications on the session bus), each with the action
// "复制". Window's thread only; every call on the bus is asynchronous, so a
// slow or missing service never holds the window still.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

class QDBusPendingCallWatcher;

namespace sms {

class DesktopNotifications : public QObject {
  Q_OBJECT

 public:
  // bus: where the service is looked for; none means the session bus, which
  // is then connected to at the first notification.
  explicit DesktopNotifications(std::optional<QDBusConnection> bus = std::nullopt,
                                QObject* parent = nullptr);

  // Shows a notification: summary is one line of plain text; the body holds
  // code on its first line and text (outside input, escaped for servers that
  // render markup) below it. The action "复制" asks for code to be copied.
  void show(const QString& summary, const QString& code, const QString& text);

 signals:
  // The user chose "复制" on the notification of this code.
  void copy_requested(const QString& code);
  // A notification could not be shown: no bus, or no service on it.
  void unavailable(const QString& reason);

 private slots:
  void on_action_invoked(uint id, const QString& action_key);
  void on_notification_closed(uint id, uint reason);

 private:
  struct Pending {
    QString summary;
    QString code;
    QString text;
  };

  QDBusConnection& bus();
  void ask_capabilities();
  void on_capabilities(QDBusPendingCallWatcher* watcher);
  void send(const Pending& notification);
  void on_sent(QDBusPendingCallWatcher* watcher, const QString& code);
  void fail(const QString& reason);

  std::optional<QDBusConnection> bus_;
  bool listening_ = false;
  // Whether the server renders markup in the body; unknown until it says.
  std::optional<bool> body_markup_;
  bool asking_ = false;
  std::vector<Pending> waiting_;  // for the server's capabilities
  // The codes of the notifications still up, by their id, oldest first.
  std::deque<std::pair<uint, QString>> shown_;
};

}  // namespace sms
