/*
 * Listens on a loopback port and gives each accepted connection its own thread, which reads the
 * request head, runs the behaviour on the connection and then closes the socket. The stop flag is
 * shared with the connections, so that send() and pause() return false once destruction begins.
 * The mutex guards the lists of open sockets and threads, which the acceptor, the connection
 * threads and the destructor all use. Destruction depends on its order: flag, listener, acceptor,
 * open sockets, then connection threads.
 */
#include "hostile_site.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace sms::test {
namespace {

using Clock = std::chrono::steady_clock;

// The request head, read until its blank line (or until nothing more comes).
std::string read_request_head(int socket) {
  std::string head;
  char buffer[4096];
  // The size is checked before each read, so the head can pass 65536 bytes by up to one buffer.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    pollfd ready{socket, POLLIN, 0};
    // The five seconds apply to each wait, not to the whole head. On a timeout, whatever has
    // arrived is returned.
    if (::poll(&ready, 1, 5000) <= 0) {
      break;
    }
    const ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
    if (count <= 0) {
      break;
    }
    head.append(buffer, static_cast<std::size_t>(count));
  }
  return head;
}

std::string path_of(const std::string& head) {
  const auto first_space = head.find(' ');
  // If no first space was found, npos + 1 wraps to 0 and this search is harmless; the check below
  // then returns an empty path. "GET /index/3 HTTP/1.1" gives "/index/3".
  const auto second_space = head.find(' ', first_space + 1);
  if (first_space == std::string::npos || second_space == std::string::npos) {
    return {};
  }
  return head.substr(first_space + 1, second_space - first_space - 1);
}

}  // namespace

// Does not own the socket, which serve() closes, and keeps a reference to the site's stop flag, so
// it must not outlive the site.
HostileConnection::HostileConnection(int socket, std::string path,
                                     const std::atomic<bool>& stopping)
    : socket_(socket), path_(std::move(path)), stopping_(stopping) {}

bool HostileConnection::send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    if (stopping_) {
      return false;
    }
    // One call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished peer
    // into an error return instead of a SIGPIPE that would end the test program.
    const ssize_t count = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) {
      return false;
    }
    sent += static_cast<std::size_t>(count);
  }
  return true;
}

bool HostileConnection::pause(std::chrono::milliseconds duration) {
  const auto until = Clock::now() + duration;
  while (Clock::now() < until) {
    if (stopping_) {
      return false;
    }
    // Sleeps at most 20 ms at a time, so that a long pause notices the stop flag soon and does not
    // hold up the destructor.
    std::this_thread::sleep_for(
        std::min<Clock::duration>(until - Clock::now(), std::chrono::milliseconds(20)));
  }
  return !stopping_;
}

void HostileConnection::reset() {
  // Lingering for zero seconds makes close() send a reset. The reset therefore goes out when
  // serve() closes the socket after the behaviour returns, not during this call.
  const linger abort_on_close{1, 0};
  ::setsockopt(socket_, SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof abort_on_close);
  ::shutdown(socket_, SHUT_RD);
}

HostileSite::HostileSite(Behaviour behaviour) : behaviour_(std::move(behaviour)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port was left at 0, so bind lets the system choose a free one, and getsockname writes it
  // back into address.
  socklen_t length = sizeof address;
  if (listener_ < 0 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::listen(listener_, 64) != 0) {
    throw std::runtime_error("cannot listen on loopback");
  }
  port_ = ntohs(address.sin_port);
  // Started last, when the listener and the port are ready for the new thread.
  acceptor_ = std::thread([this] { accept_loop(); });
}

HostileSite::~HostileSite() {
  // Set before anything is woken, so that a thread whose call is cut short finds the flag already
  // up.
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);  // ends the accept() of the loop
  // Once the acceptor is gone, no new socket or thread can be added to the lists taken below.
  acceptor_.join();
  std::list<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    for (const int socket : open_sockets_) {
      ::shutdown(socket, SHUT_RDWR);  // ends a send() that waits
    }
    // The threads are moved out and joined without the lock. serve() takes the mutex at its end,
    // so joining while holding it would deadlock.
    threads.swap(connection_threads_);
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  ::close(listener_);
}

std::string HostileSite::base_url() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

void HostileSite::accept_loop() {
  for (;;) {
    const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) {
      return;
    }
    ++connections_;
    std::lock_guard lock(mutex_);
    // A connection accepted while the site is being destroyed is closed at once instead of being
    // given a thread.
    if (stopping_) {
      ::close(socket);
      return;
    }
    open_sockets_.push_back(socket);
    connection_threads_.emplace_back([this, socket] { serve(socket); });
  }
}

void HostileSite::serve(int socket) {
  HostileConnection connection(socket, path_of(read_request_head(socket)), stopping_);
  behaviour_(connection);
  // Removing the socket from the list and closing it happen under one lock. Otherwise the
  // destructor could shut down a descriptor number that had already been reused.
  std::lock_guard lock(mutex_);
  open_sockets_.remove(socket);
  ::close(socket);
}

// The length is whatever the caller states and is not checked against a body, so a behaviour can
// announce more bytes than it sends.
std::string ok_head(std::size_t content_length, const std::string& content_type) {
  return "HTTP/1.1 200 OK\r\nContent-Type: " + content_type +
         "\r\nContent-Length: " + std::to_string(content_length) + "\r\nConnection: close\r\n\r\n";
}

}  // namespace sms::test
