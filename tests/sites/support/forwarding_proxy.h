#pragma once

// A forwarding HTTP proxy on loopback: it takes requests in absolute form
// ("GET http://host:port/path HTTP/1.1"), records them as they came, and
// passes each on to its server in origin form without the proxy's own
// headers (Proxy-Authorization, Proxy-Connection), relaying the answer back.

#include <mutex>
#include <string>
#include <vector>

#include "loopback_sockets.h"

namespace sms::test {

class ForwardingProxy {
 public:
  ForwardingProxy();

  std::string url() const;  // "http://127.0.0.1:<port>"

  // The request heads the proxy received, exactly as sent.
  std::vector<std::string> received() const;

 private:
  void forward(int client);

  mutable std::mutex mutex_;
  std::vector<std::string> received_;  // guarded by mutex_
  ConnectionServer server_;            // last: its handlers use the members above
};

}  // namespace sms::test
