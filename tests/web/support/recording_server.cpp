/*
 * Listens on a free loopback port, records the raw bytes of the requests it reads and answers with
 * the bytes a handler returns. One thread accepts connections and starts a thread for each, which
 * loops through read, record, notify, handle and send, so one connection can carry several
 * requests. mutex_ guards the recorded requests and the worker list. Setting stopping_ ends the
 * polling loops, which lets the destructor join the threads.
 */
#include "recording_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace sms::test {
namespace {

// The longest one poll sleeps, in milliseconds, and so about how late a waiting thread notices the
// stop flag.
constexpr int kPollMs = 50;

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

// Waits for the socket to become readable; false when stopping or on error.
bool wait_readable(int socket, const std::atomic<bool>& stopping) {
  while (!stopping.load()) {
    pollfd entry{socket, POLLIN, 0};
    const int ready = ::poll(&entry, 1, kPollMs);
    // poll also reports a hang-up or a socket error as ready; the accept or recv that follows then
    // sees it.
    if (ready > 0) {
      return true;
    }
    if (ready < 0) {
      return false;
    }
  }
  return false;
}

bool send_all(int socket, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take just part of the bytes, so the loop goes on from sent. MSG_NOSIGNAL makes
    // writing to a closed connection an error return instead of a SIGPIPE that would end the test
    // process.
    const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      return false;
    }
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string RecordedRequest::request_line() const {
  return head.substr(0, head.find("\r\n"));
}

std::vector<std::string> RecordedRequest::header_lines() const {
  std::vector<std::string> lines;
  std::size_t start = head.find("\r\n");
  while (start != std::string::npos) {
    start += 2;
    const std::size_t end = head.find("\r\n", start);
    // The blank line ends the list: in "GET / HTTP/1.1\r\nA: 1\r\n\r\n" the second round starts at
    // 22 and finds its CR LF at 22.
    if (end == std::string::npos || end == start) {
      break;
    }
    lines.push_back(head.substr(start, end - start));
    start = end;
  }
  return lines;
}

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
  // The length is counted from the body, so a client on a kept connection knows where this reply
  // ends.
  bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  return {bytes};
}

RecordingServer::RecordingServer(Handler handler) : handler_(std::move(handler)) {
  if (!handler_) {
    handler_ = [](const RecordedRequest& request) {
      if (request.request_line().rfind("HEAD ", 0) == 0) {
        // A HEAD reply states the length but sends no body; extra bytes would be taken for the
        // start of the next reply.
        return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n"};
      }
      return http_reply(200, "ok");
    };
  }
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  // Port 0 lets the system choose at bind; getsockname then reads the chosen port back for url().
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("recording server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

// The acceptor is joined first, so no worker can be added after the swap. The workers are joined
// without mutex_ held, because a worker takes it to record a request and the join would otherwise
// deadlock.
RecordingServer::~RecordingServer() {
  stopping_ = true;
  acceptor_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  ::close(listener_);
}

std::string RecordingServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<RecordedRequest> RecordingServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

RecordedRequest RecordingServer::last_request() const {
  std::lock_guard lock(mutex_);
  return requests_.empty() ? RecordedRequest{} : requests_.back();
}

bool RecordingServer::wait_for_requests(std::size_t count) const {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, std::chrono::seconds(20),
                           [&] { return requests_.size() >= count; });
}

void RecordingServer::accept_loop() {
  while (wait_readable(listener_, stopping_)) {
    const int socket = ::accept(listener_, nullptr, nullptr);
    if (socket < 0) {
      continue;
    }
    const int connection = ++connections_;
    std::lock_guard lock(mutex_);
    workers_.emplace_back([this, socket, connection] { serve(socket, connection); });
  }
}

// buffer outlives each round: bytes received beyond one request are the beginning of the next.
void RecordingServer::serve(int socket, int connection) {
  std::string buffer;
  char chunk[16384];
  auto read_more = [&]() {
    if (!wait_readable(socket, stopping_)) {
      return false;
    }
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
        ::close(socket);
        return;
      }
    }
    RecordedRequest request;
    request.connection = connection;
    // The blank line stays in head, since header_lines() stops at it.
    request.head = buffer.substr(0, head_end + 4);
    buffer.erase(0, head_end + 4);
    const std::size_t body_length = std::stoul(request.header("Content-Length").value_or("0"));
    while (buffer.size() < body_length) {
      if (!read_more()) {
        ::close(socket);
        return;
      }
    }
    request.body = buffer.substr(0, body_length);
    buffer.erase(0, body_length);

    {
      // Recorded before the handler runs, so a test can see a request whose answer is still
      // pending. The lock is released first, so a slow handler does not hold up other connections.
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    arrived_.notify_all();
    const Reply reply = handler_(request);
    if (!send_all(socket, reply.bytes)) {
      ::close(socket);
      return;
    }
    if (reply.go_silent) {
      // Keeps the connection open and unanswered until the client closes it or the server stops.
      while (read_more()) {
      }
      ::close(socket);
      return;
    }
    if (reply.close) {
      ::close(socket);
      return;
    }
  }
}

}  // namespace sms::test
