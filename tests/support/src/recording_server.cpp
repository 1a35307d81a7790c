/*
 * Parses HTTP requests by hand from the sockets of its connections, records them and sends back
 * the exact bytes a handler returns. serve() runs once per connection and loops over the requests
 * that arrive on it, while requests_ is shared between the connections and the test under mutex_.
 * arrived_ wakes a test that waits for a number of requests.
 */
#include "support/recording_server.h"

#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace sms::test {
namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string trim_blanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// 200 and the body "ok" to every request; no body to a HEAD request.
Reply answer_ok(const RecordedRequest& request) {
  // A HEAD reply states the length of the body a GET would get, without sending it.
  if (request.request_line().rfind("HEAD ", 0) == 0) {
    return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n"};
  }
  return http_reply(200, "ok");
}

}  // namespace

std::string RecordedRequest::request_line() const {
  return head.substr(0, head.find("\r\n"));
}

std::vector<std::string> RecordedRequest::header_lines() const {
  std::vector<std::string> lines;
  std::size_t start = head.find("\r\n");
  while (start != std::string::npos) {
    // Steps over the CRLF. For "GET / HTTP/1.1\r\nA: 1\r\n\r\n" start goes from 14 to 16, the
    // header line ends at 20, and at 22 the empty line ends the loop.
    start += 2;
    const std::size_t end = head.find("\r\n", start);
    if (end == std::string::npos || end == start) {
      break;
    }
    lines.push_back(head.substr(start, end - start));
    start = end;
  }
  return lines;
}

// Names compare without regard to case and the first match wins; an empty value gives an empty
// string, an absent header nullopt.
std::optional<std::string> RecordedRequest::header(const std::string& name) const {
  for (const std::string& line : header_lines()) {
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos && lower(line.substr(0, colon)) == lower(name)) {
      return trim_blanks(line.substr(colon + 1));
    }
  }
  return std::nullopt;
}

Reply http_reply(int status, const std::string& body, const std::vector<std::string>& headers) {
  std::string bytes = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
  for (const std::string& header : headers) {
    bytes += header + "\r\n";
  }
  bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  return {bytes};
}

RecordingServer::RecordingServer(Handler handler)
    : handler_(handler ? std::move(handler) : answer_ok),
      server_([this](int socket, int connection) { serve(socket, connection); }) {}

std::vector<RecordedRequest> RecordingServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// An empty record when nothing has arrived.
RecordedRequest RecordingServer::last_request() const {
  std::lock_guard lock(mutex_);
  return requests_.empty() ? RecordedRequest{} : requests_.back();
}

// Gives up after 20 seconds with false; more requests than count also satisfy it.
bool RecordingServer::wait_for_requests(std::size_t count) const {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, std::chrono::seconds(20),
                           [&] { return requests_.size() >= count; });
}

void RecordingServer::serve(int socket, int connection) {
  // Outlives a single request: bytes received past one body are the start of the next request.
  std::string buffer;
  char chunk[16384];
  // Ends when the peer closes, or when the server goes and shuts the socket.
  auto read_more = [&]() {
    const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
    if (n <= 0) {
      return false;
    }
    buffer.append(chunk, static_cast<std::size_t>(n));
    return true;
  };
  for (;;) {
    std::size_t head_end;
    while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (!read_more()) {
        return;
      }
    }
    RecordedRequest request;
    request.connection = connection;
    request.head = buffer.substr(0, head_end + 4);
    buffer.erase(0, head_end + 4);
    const std::size_t body_length = std::stoul(request.header("Content-Length").value_or("0"));
    while (buffer.size() < body_length) {
      if (!read_more()) {
        return;
      }
    }
    request.body = buffer.substr(0, body_length);
    buffer.erase(0, body_length);

    {
      // Recorded before the handler runs, so a waiting test can see a request whose answer is
      // still held back.
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    arrived_.notify_all();
    const Reply reply = handler_(request);
    if (!send_all(socket, reply.bytes)) {
      return;
    }
    if (reply.go_silent) {
      // Keeps the connection open without sending more, and drops what arrives until the peer
      // closes or the server shuts the socket.
      while (read_more()) {
      }
      return;
    }
    if (reply.close) {
      return;
    }
  }
}

}  // namespace sms::test
