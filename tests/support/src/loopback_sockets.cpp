#include "support/loopback_sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace sms::test {
namespace {

// A socket bound to 127.0.0.1 at a free port, which is written to port;
// std::runtime_error when there is none.
int bind_loopback(int& port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // sin_port stays 0, which lets bind() choose a free port; getsockname() then overwrites address
  // with the port chosen.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (socket >= 0) {
      ::close(socket);
    }
    throw std::runtime_error("cannot bind a port on 127.0.0.1");
  }
  port = ntohs(address.sin_port);
  return socket;
}

std::string loopback_url(int port, const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(port) + path;
}

}  // namespace

int listen_on_loopback(int& port) {
  const int listener = bind_loopback(port);
  if (::listen(listener, 64) != 0) {
    ::close(listener);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  return listener;
}

// Returns what has arrived once the blank line is seen, 65536 bytes are reached, the peer closes
// or a single poll() waits in vain; so the result may be incomplete or hold bytes after the head.
std::string read_request_head(int socket, std::chrono::milliseconds wait) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    pollfd ready{socket, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) {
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

// The text between the first two spaces: "GET /a HTTP/1.1" gives "/a", and a head with fewer than
// two gives an empty string.
std::string request_path(const std::string& head) {
  const auto first_space = head.find(' ');
  const auto second_space = head.find(' ', first_space + 1);
  if (first_space == std::string::npos || second_space == std::string::npos) {
    return {};
  }
  return head.substr(first_space + 1, second_space - first_space - 1);
}

// send() may take part of the data, hence the loop; MSG_NOSIGNAL makes a closed peer an error here
// instead of a SIGPIPE.
bool send_all(int socket, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t count = ::send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) {
      return false;
    }
    sent += static_cast<std::size_t>(count);
  }
  return true;
}

// Bound but not listening, so connections are refused while the port stays taken.
RefusingPort::RefusingPort() {
  socket_ = bind_loopback(port_);
}

RefusingPort::~RefusingPort() {
  ::close(socket_);
}

std::string RefusingPort::url(const std::string& path) const {
  return loopback_url(port_, path);
}

ConnectionServer::ConnectionServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = listen_on_loopback(port_);
  acceptor_ = std::thread([this] { accept_loop(); });
}

ConnectionServer::~ConnectionServer() {
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);  // ends the accept() of the loop
  // After this join no new handler can be added; the handlers are then joined without mutex_,
  // which they need in untrack().
  acceptor_.join();
  std::list<std::thread> handlers;
  {
    std::lock_guard lock(mutex_);
    for (const int socket : open_sockets_) {
      ::shutdown(socket, SHUT_RDWR);  // ends a wait in recv() or send()
    }
    handlers.swap(handlers_);
  }
  for (std::thread& handler : handlers) {
    handler.join();
  }
  ::close(listener_);
}

std::string ConnectionServer::url(const std::string& path) const {
  return loopback_url(port_, path);
}

void ConnectionServer::track(int socket) {
  std::lock_guard lock(mutex_);
  open_sockets_.push_back(socket);
  // The destructor's pass over the list may be over by now, so a late socket is shut down here.
  if (stopping_) {
    ::shutdown(socket, SHUT_RDWR);
  }
}

void ConnectionServer::untrack(int socket) {
  std::lock_guard lock(mutex_);
  open_sockets_.remove(socket);
}

void ConnectionServer::accept_loop() {
  for (;;) {
    const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) {
      return;
    }
    const int connection = ++connections_;
    std::lock_guard lock(mutex_);
    if (stopping_) {
      ::close(socket);
      return;
    }
    open_sockets_.push_back(socket);
    handlers_.emplace_back([this, socket, connection] {
      handler_(socket, connection);
      // Leaves the list before close(), or the destructor could shut down a descriptor number
      // already reused.
      untrack(socket);
      ::close(socket);
    });
  }
}

}  // namespace sms::test
