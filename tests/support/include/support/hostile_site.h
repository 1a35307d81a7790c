#pragma once

// A loopback site that misbehaves on purpose: every connection is handed to
// a behaviour that decides byte by byte what goes back, how slowly, and how
// the connection ends. Behaviours that go on "forever" end when the site is
// destroyed.

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "support/loopback_sockets.h"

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

  std::string base_url() const;
  int connections() const { return server_.connections(); }

 private:
  Behaviour behaviour_;
  ConnectionServer server_;  // last: its handlers use behaviour_
};

// The head of a 200 response with a body of the given length.
std::string ok_head(std::size_t content_length,
                    const std::string& content_type = "text/html; charset=utf-8");

}  // namespace sms::test
