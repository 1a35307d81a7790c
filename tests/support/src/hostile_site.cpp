/*
 * Lets a test script how a server misbehaves. For each connection the request head is read, its
 * path extracted, and the behaviour run on a HostileConnection that can send raw bytes, pause or
 * reset. send() and pause() return false once the server is stopping, so a behaviour should return
 * then.
 */
#include "support/hostile_site.h"

#include <sys/socket.h>

#include <algorithm>
#include <thread>

namespace sms::test {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

HostileConnection::HostileConnection(int socket, std::string path,
                                     const std::atomic<bool>& stopping)
    : socket_(socket), path_(std::move(path)), stopping_(stopping) {}

bool HostileConnection::send(const std::string& bytes) {
  return !stopping_ && send_all(socket_, bytes);
}

// Sleeps in steps of at most 20 ms, so that a stop is noticed soon: 50 ms takes about 20, 20 and
// 10.
bool HostileConnection::pause(std::chrono::milliseconds duration) {
  const auto until = Clock::now() + duration;
  while (Clock::now() < until) {
    if (stopping_) {
      return false;
    }
    std::this_thread::sleep_for(
        std::min<Clock::duration>(until - Clock::now(), std::chrono::milliseconds(20)));
  }
  return !stopping_;
}

void HostileConnection::reset() {
  // Lingering for zero seconds makes the later close drop unsent data and send a reset instead of
  // an orderly end.
  const linger abort_on_close{1, 0};
  ::setsockopt(socket_, SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof abort_on_close);
  ::shutdown(socket_, SHUT_RD);
}

HostileSite::HostileSite(Behaviour behaviour)
    : behaviour_(std::move(behaviour)), server_([this](int socket, int) {
        HostileConnection connection(socket, request_path(read_request_head(socket)),
                                     server_.stopping());
        behaviour_(connection);
      }) {}

std::string HostileSite::base_url() const {
  return "http://127.0.0.1:" + std::to_string(server_.port());
}

std::string ok_head(std::size_t content_length, const std::string& content_type) {
  return "HTTP/1.1 200 OK\r\nContent-Type: " + content_type +
         "\r\nContent-Length: " + std::to_string(content_length) + "\r\nConnection: close\r\n\r\n";
}

}  // namespace sms::test
