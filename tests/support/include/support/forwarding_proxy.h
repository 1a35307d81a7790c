#pragma once

// A forwarding HTTP proxy on loopback: it takes requests in absolute form
// ("GET http://host:port/path HTTP/1.1"), records them as they came, and
// passes each on to its server in origin form without the proxy's own
// headers (Proxy-Authorization, Proxy-Connection), relaying the answer back.
// A CONNECT request ("CONNECT host:port HTTP/1.1") opens a tunnel to the
// port on loopback. A proxy that wants credentials answers 407 to every
// request without them.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/loopback_sockets.h"

namespace sms::test {

class ForwardingProxy {
 public:
  ForwardingProxy();
  // Wants Basic credentials with this user name and password.
  ForwardingProxy(const std::string& user, const std::string& password);

  std::string url() const;  // "http://127.0.0.1:<port>"

  // The request heads the proxy received, exactly as sent.
  std::vector<std::string> received() const;

 private:
  void serve(int client);
  void forward(int client, const std::string& head);
  void tunnel(int client, const std::string& head);

  std::optional<std::string> wanted_authorization_;  // "Basic ..."
  mutable std::mutex mutex_;
  std::vector<std::string> received_;  // guarded by mutex_
  ConnectionServer server_;            // last: its handlers use the members above
};

}  // namespace sms::test
