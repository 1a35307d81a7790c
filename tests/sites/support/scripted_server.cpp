/*
 * Serves one connection at a time on its own thread, asking the script what to send for the
 * requested path. The listening socket exists before the thread starts, so base_url() works as
 * soon as the constructor returns. Stopping relies on order: shut the listener down, join the
 * thread, then close the descriptor.
 */
#include "scripted_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "loopback_sockets.h"

namespace sms::test {
namespace {

int bind_loopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 makes the kernel pick a free port at bind; getsockname then reads back which one.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot bind a loopback socket");
  }
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

int closed_port() {
  int port = 0;
  const int fd = bind_loopback(port);
  ::close(fd);  // bound, never listened: nothing answers there
  return port;
}

ScriptedServer::ScriptedServer(Script script) : script_(std::move(script)) {
  listener_ = listen_on_loopback(port_);
  thread_ = std::thread([this] { serve(); });
}

ScriptedServer::~ScriptedServer() {
  ::shutdown(listener_, SHUT_RDWR);  // ends the accept() below
  thread_.join();
  ::close(listener_);
}

std::string ScriptedServer::base_url() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

void ScriptedServer::serve() {
  for (;;) {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
      return;
    }
    // An empty string is still an answer, a 200 with Content-Length 0; nullopt skips the send and
    // goes straight to the close.
    if (const auto body = script_(request_path(read_request_head(connection)))) {
      send_all(connection,
               "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
               "Content-Length: " +
                   std::to_string(body->size()) + "\r\nConnection: close\r\n\r\n" + *body);
    }
    ::close(connection);
  }
}

}  // namespace sms::test
