/*
 * Relays requests on loopback one connection at a time per handler: the head is read and recorded,
 * rewritten for the origin server, sent there, and the answer is copied back as raw bytes. The
 * rewritten request asks the origin to close, because the end of the connection is what marks the
 * end of the answer. Handlers and received() share the list of recorded heads, under a mutex.
 */
#include "forwarding_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <sstream>

namespace sms::test {
namespace {

// Header names are case-insensitive in HTTP, so "Proxy-Authorization" and "proxy-authorization"
// must both match.
bool starts_with_ignoring_case(const std::string& line, const std::string& prefix) {
  if (line.size() < prefix.size()) {
    return false;
  }
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // The casts matter: tolower is undefined for a negative char other than EOF.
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
  // Without a port in the address, HTTP's default of 80 applies.
  forwarded.port = colon == std::string::npos ? 80 : std::stoi(authority.substr(colon + 1));
  forwarded.request = method + " " + path + " HTTP/1.1\r\n";
  // getline removes the line feed but leaves the carriage return. The blank line therefore reads
  // as "\r", and a header that is kept needs just "\n" put back.
  for (std::string line; std::getline(lines, line);) {
    if (line == "\r" || line.empty()) {
      break;
    }
    // The first prefix covers the whole family of proxy headers. The second includes the colon, so
    // that it matches the Connection header alone, which is replaced below.
    if (starts_with_ignoring_case(line, "proxy-") ||
        starts_with_ignoring_case(line, "connection:")) {
      continue;
    }
    forwarded.request += line + "\n";
  }
  forwarded.request += "Connection: close\r\n\r\n";
  // A short body came with the head.
  if (const auto end = head.find("\r\n\r\n"); end != std::string::npos) {
    forwarded.request += head.substr(end + 4);
  }
  return forwarded;
}

// Returns a connected socket that the caller must close, or -1; a socket that fails to connect is
// closed here.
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

ForwardingProxy::ForwardingProxy() : server_([this](int client) { forward(client); }) {}

std::string ForwardingProxy::url() const {
  return "http://127.0.0.1:" + std::to_string(server_.port());
}

std::vector<std::string> ForwardingProxy::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void ForwardingProxy::forward(int client) {
  const std::string head = read_request_head(client, std::chrono::seconds(10));
  {
    // Recorded before anything is forwarded, so the head is kept even when the origin cannot be
    // reached. The lock ends with this block and is not held during the slow network work.
    std::lock_guard lock(mutex_);
    received_.push_back(head);
  }
  const Forwarded forwarded = origin_form(head);
  const int server = connect_loopback(forwarded.port);
  if (server < 0) {
    return;
  }
  server_.track(server);  // a server that keeps its connection is cut off at the end
  if (send_all(server, forwarded.request)) {
    char buffer[16384];
    // Ends when the origin closes (0) or the read fails (negative). A failed send to the client
    // also stops the copying.
    for (ssize_t count; (count = ::recv(server, buffer, sizeof buffer, 0)) > 0;) {
      if (!send_all(client, std::string(buffer, static_cast<std::size_t>(count)))) {
        break;
      }
    }
  }
  // Untracked before it is closed, because the system may give the same descriptor number to a new
  // socket right after the close.
  server_.untrack(server);
  ::close(server);
}

}  // namespace sms::test
