/*
 * Runs a dbus-daemon as a child process on a configuration written into a temporary folder, and
 * hands out named connections to it. The constructor blocks until the daemon has printed its
 * address, because connect() passes that address on. The destructor closes the named connections
 * first; the members, the daemon among them, are destroyed after that.
 */
#include "private_session_bus.h"

#include <chrono>
#include <stdexcept>

namespace sms::test {

namespace {

// The session bus's own rules, without the folders of service files.
std::string configuration(const std::string& folder) {
  return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" +
         folder + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}

}  // namespace

PrivateSessionBus::PrivateSessionBus() {
  const std::filesystem::path config =
      folder_.write("session.conf", configuration(folder_.path().string()));
  daemon_ = std::make_unique<ChildProcess>(
      SMS_DBUS_DAEMON, std::vector<std::string>{"--config-file=" + config.string(), "--nofork",
                                                "--nopidfile", "--print-address=1"});
  // --print-address=1 makes the daemon write its address and a newline to standard output, so the
  // newline doubles as the ready signal and the search for it below finds one.
  if (!daemon_->wait_for_output("\n", std::chrono::seconds(15))) {
    throw std::runtime_error("dbus-daemon did not start: " + daemon_->err());
  }
  const std::string& out = daemon_->out();
  address_ = QString::fromStdString(out.substr(0, out.find('\n')));
}

PrivateSessionBus::~PrivateSessionBus() {
  for (const QString& name : connections_) {
    QDBusConnection::disconnectFromBus(name);
  }
}

QDBusConnection PrivateSessionBus::connect(const QString& name) {
  // Qt keeps a named connection in a process-wide table until it is disconnected by name, so the
  // destructor needs this list.
  connections_.append(name);
  return QDBusConnection::connectToBus(address_, name);
}

}  // namespace sms::test
