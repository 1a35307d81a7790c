#pragma once

// A loopback site that misbehaves on purpose: every connection is handed to
// a behaviour that decides byte by byte what goes back, how slowly, and how
// the connection ends. Behaviours that go on "forever" end when the site is
// destroyed.

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace sms::test {

// One accepted connection, as a behaviour sees it.
class HostileConnection {
 public:
  HostileConnection(int socket, std::string path, const std::atomic<bool>& stopping);

  // The path of the request ("/index/3").
  const std::string& path() const { return path_; }

  // Writes the bytes; false once the peer is gone or the site is stopping.
  bool send(const std::string& bytes);
  // Waits; false when the site is stopping (then the behaviour should end).
  bool pause(std::chrono::milliseconds duration);
  // Ends the connection with a reset instead of an orderly close.
  void reset();

 private:
  int socket_;
  std::string path_;
  const std::atomic<bool>& stopping_;
};

class HostileSite {
 public:
  using Behaviour = std::function<void(HostileConnection&)>;

  explicit HostileSite(Behaviour behaviour);
  ~HostileSite();  // ends every behaviour still going and waits for it
  HostileSite(const HostileSite&) = delete;
  HostileSite& operator=(const HostileSite&) = delete;

  std::string base_url() const;
  int connections() const { return connections_.load(); }

 private:
  void accept_loop();
  void serve(int socket);

  Behaviour behaviour_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::list<int> open_sockets_;                // guarded by mutex_
  std::list<std::thread> connection_threads_;  // guarded by mutex_
  std::thread acceptor_;
};

// The head of a 200 response with a body of the given length.
std::string ok_head(std::size_t content_length,
                    const std::string& content_type = "text/html; charset=utf-8");

}  // namespace sms::test
