#pragma once

// A D-Bus session bus of the test's own: dbus-daemon listening in a temporary
// folder, with no service files (nothing is started on demand), stopped with
// the object.

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "support/child_process.h"
#include "support/temporary_folder.h"

namespace sms::test {

class PrivateSessionBus {
 public:
  PrivateSessionBus();  // throws when the bus does not come up
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  const QString& address() const { return address_; }

  // A connection of its own to the bus; name tells it apart in the process.
  QDBusConnection connect(const QString& name);

 private:
  TemporaryFolder folder_;
  std::unique_ptr<ChildProcess> daemon_;
  QString address_;
  QStringList connections_;
};

}  // namespace sms::test
