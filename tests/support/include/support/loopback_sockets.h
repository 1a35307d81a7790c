#pragma once

// The socket work the loopback servers of the tests share: the raw-socket
// server they are built on, and a port that refuses connections.

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace sms::test {

// A socket listening on 127.0.0.1 at a free port, which is written to port;
// std::runtime_error when there is none.
int listen_on_loopback(int& port);

// The request head, read until its blank line, until nothing more comes
// within wait, or until it grows past 64 KiB. Bytes of a body sent with the
// head are part of what is returned.
std::string read_request_head(int socket, std::chrono::milliseconds wait = std::chrono::seconds(5));

// The path of a request head ("GET /index/3 HTTP/1.1" gives "/index/3"),
// as sent; "" when the request line is not whole.
std::string request_path(const std::string& head);

// Writes all the bytes; false once the peer is gone.
bool send_all(int socket, const std::string& data);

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

// A loopback server that hands every connection to a handler on a thread of
// its own and closes it when the handler returns. Destroying it ends the
// handlers' waits (every open socket is shut down, stopping() turns true)
// and waits for them.
class ConnectionServer {
 public:
  // connection: 1 for the first connection the server accepted, and so on.
  using Handler = std::function<void(int socket, int connection)>;

  explicit ConnectionServer(Handler handler);
  ~ConnectionServer();
  ConnectionServer(const ConnectionServer&) = delete;
  ConnectionServer& operator=(const ConnectionServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path = "/") const;
  int connections() const { return connections_.load(); }
  const std::atomic<bool>& stopping() const { return stopping_; }

  // Another socket of a handler's (one it opened itself), shut down with
  // the connections when the server goes; the handler closes it after
  // untrack.
  void track(int socket);
  void untrack(int socket);

 private:
  void accept_loop();

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::list<int> open_sockets_;      // guarded by mutex_
  std::list<std::thread> handlers_;  // guarded by mutex_
  std::thread acceptor_;
};

}  // namespace sms::test
