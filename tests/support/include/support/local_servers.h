#pragma once

// cpp-httplib servers on 127.0.0.1 (a free port), run on a thread of their
// own for the life of the object. Each connection carries one request (the
// raw servers of loopback_sockets.h are the ones for connection reuse).

#include <httplib.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace sms::test {

class LocalServer {
 public:
  // Sets the server's routes before it starts; more may be added to
  // server() later.
  using Routes = std::function<void(httplib::Server&)>;

  // Plain HTTP.
  explicit LocalServer(const Routes& routes = {});
  // HTTPS with a freshly made self-signed certificate for 127.0.0.1.
  struct SelfSignedTls {};
  explicit LocalServer(SelfSignedTls, const Routes& routes = {});
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  httplib::Server& server() { return *server_; }
  int port() const { return port_; }
  std::string url(const std::string& path = "/") const;

 private:
  void start(const Routes& routes);

  std::unique_ptr<httplib::Server> server_;
  std::string scheme_ = "http";
  int port_ = 0;
  std::thread thread_;
};

}  // namespace sms::test
