#pragma once

// A notification service of the test's own, on a bus the test chose: it
// records every notification it is sent and can act as a person who chose
// one of its actions.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace sms::test {

struct ReceivedNotification {
  uint id = 0;
  QString app_name;
  QString summary;
  QString body;
  QStringList actions;
  QVariantMap hints;
};

class NotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  // Takes the service's name on bus; body_markup: whether it says it renders
  // markup in the body.
  explicit NotificationServer(QDBusConnection bus, bool body_markup = true);
  ~NotificationServer() override;

  const std::vector<ReceivedNotification>& received() const { return received_; }

  // As if the user chose the action on the notification: the server says so
  // on the bus, then closes the notification.
  void invoke_action(uint id, const QString& action_key);

  // The protocol's methods and signals, under the names the protocol gives
  // them.
 public slots:
  QStringList GetCapabilities();
  uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
              const QString& summary, const QString& body, const QStringList& actions,
              const QVariantMap& hints, int expire_timeout);
  void CloseNotification(uint id);
  QString GetServerInformation(QString& vendor, QString& version, QString& protocol_version);

 signals:
  void ActionInvoked(uint id, const QString& action_key);
  void NotificationClosed(uint id, uint reason);

 private:
  QDBusConnection bus_;
  bool body_markup_;
  uint last_id_ = 0;
  std::vector<ReceivedNotification> received_;
};

}  // namespace sms::test
