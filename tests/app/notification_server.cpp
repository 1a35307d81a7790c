#include "notification_server.h"

#include <QDBusError>
#include <stdexcept>

namespace sms::test {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr uint kDismissed = 2;
}  // namespace

NotificationServer::NotificationServer(QDBusConnection bus, bool body_markup)
    : bus_(std::move(bus)), body_markup_(body_markup) {
  if (!bus_.registerObject(kPath, this,
                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
      !bus_.registerService(kService)) {
    throw std::runtime_error("cannot serve notifications: " +
                             bus_.lastError().message().toStdString());
  }
}

NotificationServer::~NotificationServer() {
  bus_.unregisterService(kService);
  bus_.unregisterObject(kPath);
}

void NotificationServer::invoke_action(uint id, const QString& action_key) {
  emit ActionInvoked(id, action_key);
  emit NotificationClosed(id, kDismissed);
}

QStringList NotificationServer::GetCapabilities() {
  QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
  if (body_markup_) {
    capabilities << QStringLiteral("body-markup");
  }
  return capabilities;
}

uint NotificationServer::Notify(const QString& app_name, uint /*replaces_id*/,
                                const QString& /*app_icon*/, const QString& summary,
                                const QString& body, const QStringList& actions,
                                const QVariantMap& hints, int /*expire_timeout*/) {
  received_.push_back({++last_id_, app_name, summary, body, actions, hints});
  return last_id_;
}

void NotificationServer::CloseNotification(uint id) {
  emit NotificationClosed(id, kDismissed);
}

QString NotificationServer::GetServerInformation(QString& vendor, QString& version,
                                                 QString& protocol_version) {
  vendor = QStringLiteral("test");
  version = QStringLiteral("1");
  protocol_version = QStringLiteral("1.2");
  return QStringLiteral("test notification server");
}

}  // namespace sms::test
