#pragma once

// cpp-httplib servers on 127.0.0.1 (a free port), run on a thread of their
// own for the life of the object. Each connection carries one request (the
// raw RecordingServer is the one for connection reuse).

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace sms::test {

class LocalServer {
 public:
  // Plain HTTP; routes are added to server() before or after start.
  LocalServer();
  // HTTPS with a freshly made self-signed certificate for 127.0.0.1.
  struct SelfSignedTls {};
  explicit LocalServer(SelfSignedTls);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  httplib::Server& server() { return *server_; }
  int port() const { return port_; }
  std::string url(const std::string& path = "/") const;

 private:
  void start();

  std::unique_ptr<httplib::Server> server_;
  std::string scheme_ = "http";
  int port_ = 0;
  std::thread thread_;
};

// A port on 127.0.0.1 that refuses connections: bound, never listening, held
// for the life of the object so nothing else can take it.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path = "/") const;

 private:
  int socket_ = -1;
  int port_ = 0;
};

}  // namespace sms::test
