#pragma once

// A forwarding HTTP proxy on loopback: it takes requests in absolute form
// ("GET http://host:port/path HTTP/1.1"), records them as they came, and
// passes each on to its server in origin form without the proxy's own
// headers (Proxy-Authorization, Proxy-Connection), relaying the answer back.

#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sms::test {

class ForwardingProxy {
 public:
  ForwardingProxy();
  ~ForwardingProxy();
  ForwardingProxy(const ForwardingProxy&) = delete;
  ForwardingProxy& operator=(const ForwardingProxy&) = delete;

  std::string url() const;  // "http://127.0.0.1:<port>"

  // The request heads the proxy received, exactly as sent.
  std::vector<std::string> received() const;

 private:
  void accept_loop();
  void forward(int client);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> received_;   // guarded by mutex_
  std::list<std::thread> connections_;  // guarded by mutex_
  std::list<int> open_sockets_;         // guarded by mutex_
  std::thread acceptor_;
};

}  // namespace sms::test
