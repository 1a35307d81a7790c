#pragma once

// A plain-socket HTTP/1.1 server on 127.0.0.1 (a free port) that records the
// exact bytes of every request it receives and answers each one through a
// handler. Used where the order and spelling of request headers matter, to
// count connections, to play a proxy, or to never answer at all.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/loopback_sockets.h"

namespace sms::test {

struct RecordedRequest {
  std::string head;  // request line and header lines, each ending in CR LF, then CR LF
  std::string body;
  int connection = 0;  // 1 for the first connection the server accepted

  std::string request_line() const;
  // The header lines between the request line and the blank line, as sent.
  std::vector<std::string> header_lines() const;
  // The value of the first header of that name (any case), as sent after
  // "Name:" with the blanks around it removed.
  std::optional<std::string> header(const std::string& name) const;
};

struct Reply {
  std::string bytes;       // written as they stand
  bool go_silent = false;  // after the bytes, hold the connection open and send nothing
  bool close = false;      // close the connection after the reply
};

// "HTTP/1.1 <status>" with the given header lines, Content-Length and body.
Reply http_reply(int status, const std::string& body = "",
                 const std::vector<std::string>& headers = {});

class RecordingServer {
 public:
  using Handler = std::function<Reply(const RecordedRequest&)>;

  // Answers every request with 200 and the body "ok" unless told otherwise.
  explicit RecordingServer(Handler handler = {});
  ~RecordingServer() = default;  // the server goes first: it waits for its handlers
  RecordingServer(const RecordingServer&) = delete;
  RecordingServer& operator=(const RecordingServer&) = delete;

  int port() const { return server_.port(); }
  std::string url(const std::string& path = "/") const { return server_.url(path); }

  std::vector<RecordedRequest> requests() const;
  RecordedRequest last_request() const;
  int connections_accepted() const { return server_.connections(); }

  // Waits (up to a generous bound) until at least count requests arrived.
  bool wait_for_requests(std::size_t count) const;

 private:
  void serve(int socket, int connection);

  Handler handler_;
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<RecordedRequest> requests_;  // guarded by mutex_
  ConnectionServer server_;                // last: its handlers use the members above
};

}  // namespace sms::test
