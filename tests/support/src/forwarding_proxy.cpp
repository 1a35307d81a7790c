/*
 * Plays an HTTP proxy on the loopback interface, optionally one that asks for a password. Each
 * connection is served for one request head, which is recorded and, where a password is wanted,
 * checked; then CONNECT opens a tunnel that passes bytes both ways, and any other method is
 * rewritten and forwarded. The record is shared between connections and received() copies it under
 * the same mutex. Sockets to the origin server are registered with the underlying server while in
 * use.
 */
#include "support/forwarding_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <sstream>

#include "web/headers.h"

namespace sms::test {
namespace {

bool starts_with_ignoring_case(const std::string& line, const std::string& prefix) {
  if (line.size() < prefix.size()) {
    return false;
  }
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(line[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

// "GET http://127.0.0.1:8080/path HTTP/1.1" and its header lines, as the
// origin server is to see them: port, and the request in origin form.
struct Forwarded {
  int port = 0;
  std::string request;
};

Forwarded origin_form(const std::string& head) {
  std::istringstream lines(head);
  std::string request_line;
  std::getline(lines, request_line);
  const auto first_space = request_line.find(' ');
  const auto second_space = request_line.rfind(' ');
  const std::string method = request_line.substr(0, first_space);
  const std::string target = request_line.substr(first_space + 1, second_space - first_space - 1);
  const std::string authority_and_path = target.substr(target.find("://") + 3);
  const auto slash = authority_and_path.find('/');
  const std::string authority = authority_and_path.substr(0, slash);
  const std::string path = slash == std::string::npos ? "/" : authority_and_path.substr(slash);
  const auto colon = authority.rfind(':');

  Forwarded forwarded;
  forwarded.port = colon == std::string::npos ? 80 : std::stoi(authority.substr(colon + 1));
  forwarded.request = method + " " + path + " HTTP/1.1\r\n";
  for (std::string line; std::getline(lines, line);) {
    if (line == "\r" || line.empty()) {
      break;
    }
    // These headers concern only the hop between client and proxy, so the origin server must not
    // see them.
    if (starts_with_ignoring_case(line, "proxy-") ||
        starts_with_ignoring_case(line, "connection:")) {
      continue;
    }
    // getline() took the LF but left the CR, so adding LF restores the line ending.
    forwarded.request += line + "\n";
  }
  // Replaces the client's own Connection header. The origin server then closes after its reply,
  // which is what ends the reading loop in forward().
  forwarded.request += "Connection: close\r\n\r\n";
  // A short body came with the head.
  if (const auto end = head.find("\r\n\r\n"); end != std::string::npos) {
    forwarded.request += head.substr(end + 4);
  }
  return forwarded;
}

// The value of the header (any case) in a request head, blanks around it
// removed; nullopt without one.
std::optional<std::string> header_value(const std::string& head, const std::string& name) {
  std::istringstream lines(head);
  for (std::string line; std::getline(lines, line);) {
    if (starts_with_ignoring_case(line, name + ":")) {
      std::string value = line.substr(name.size() + 1);
      const auto first = value.find_first_not_of(" \t");
      // The CR that getline() leaves at the end of the line is cut off along with the blanks.
      const auto last = value.find_last_not_of(" \t\r");
      return first == std::string::npos ? "" : value.substr(first, last - first + 1);
    }
  }
  return std::nullopt;
}

// The port of "CONNECT host:port HTTP/1.1".
int connect_target_port(const std::string& head) {
  const auto first_space = head.find(' ');
  const auto second_space = head.find(' ', first_space + 1);
  const std::string authority = head.substr(first_space + 1, second_space - first_space - 1);
  const auto colon = authority.rfind(':');
  // Without a port, 443 is assumed, the usual one for HTTPS.
  return colon == std::string::npos ? 443 : std::stoi(authority.substr(colon + 1));
}

// Only the port of a target counts: whatever host the request names, the connection goes to
// 127.0.0.1. Returns -1 on failure; otherwise the caller owns the socket and must close it.
int connect_loopback(int port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (socket >= 0 &&
      ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    return socket;
  }
  if (socket >= 0) {
    ::close(socket);
  }
  return -1;
}

}  // namespace

ForwardingProxy::ForwardingProxy() : server_([this](int client, int) { serve(client); }) {}

ForwardingProxy::ForwardingProxy(const std::string& user, const std::string& password)
    : wanted_authorization_(proxy_authorization_value(user, password)),
      server_([this](int client, int) { serve(client); }) {}

std::string ForwardingProxy::url() const {
  return "http://127.0.0.1:" + std::to_string(server_.port());
}

std::vector<std::string> ForwardingProxy::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void ForwardingProxy::serve(int client) {
  const std::string head = read_request_head(client, std::chrono::seconds(10));
  {
    std::lock_guard lock(mutex_);
    // Recorded before the password check, so received() also lists the requests refused with 407.
    received_.push_back(head);
  }
  // A request without the header yields nullopt, which differs from the wanted value and is
  // refused as well.
  if (wanted_authorization_ && header_value(head, "Proxy-Authorization") != wanted_authorization_) {
    send_all(client,
             "HTTP/1.1 407 Proxy Authentication Required\r\n"
             "Proxy-Authenticate: Basic realm=\"loopback\"\r\n"
             "Content-Length: 0\r\nConnection: close\r\n\r\n");
    return;
  }
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  if (head.rfind("CONNECT ", 0) == 0) {
    tunnel(client, head);
  } else {
    forward(client, head);
  }
}

void ForwardingProxy::tunnel(int client, const std::string& head) {
  const int server = connect_loopback(connect_target_port(head));
  if (server < 0) {
    send_all(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  // The poll below has no time limit, so an idle tunnel ends only when one of its sockets is
  // closed or shut down.
  server_.track(server);
  if (send_all(client, "HTTP/1.1 200 Connection established\r\n\r\n")) {
    // Bytes go both ways until either side closes.
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    char buffer[16384];
    for (bool open = true; open && ::poll(ends, 2, -1) > 0;) {
      for (int from = 0; from < 2 && open; ++from) {
        if (ends[from].revents == 0) {
          continue;
        }
        const ssize_t count = ::recv(ends[from].fd, buffer, sizeof buffer, 0);
        // End of file or an error on one side, or a failed send to the other, ends both directions
        // at once.
        open = count > 0 &&
               send_all(ends[1 - from].fd, std::string(buffer, static_cast<std::size_t>(count)));
      }
    }
  }
  // Comes before the close: afterwards the same descriptor number may belong to another socket.
  server_.untrack(server);
  ::close(server);
}

void ForwardingProxy::forward(int client, const std::string& head) {
  const Forwarded forwarded = origin_form(head);
  const int server = connect_loopback(forwarded.port);
  if (server < 0) {
    return;
  }
  server_.track(server);  // a server that keeps its connection is cut off at the end
  if (send_all(server, forwarded.request)) {
    char buffer[16384];
    for (ssize_t count; (count = ::recv(server, buffer, sizeof buffer, 0)) > 0;) {
      if (!send_all(client, std::string(buffer, static_cast<std::size_t>(count)))) {
        break;
      }
    }
  }
  server_.untrack(server);
  ::close(server);
}

}  // namespace sms::test
