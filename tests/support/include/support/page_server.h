#pragma once

// A loopback HTTP server for hand-written pages: each path answers with the
// page set for it (404 otherwise), and every request is recorded as it came.
// A LocalServer underneath; this header leaves cpp-httplib out of the tests
// that include it.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sms::test {

class LocalServer;

struct ReceivedRequest {
  std::string method;
  std::string target;  // as sent: path and query, still percent-encoded
  std::string path;    // percent-decoded
  std::string body;
  std::string content_type;
  std::multimap<std::string, std::string> params;  // query and form fields, decoded
};

struct PageReply {
  std::string body;  // UTF-8
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
};

class PageServer {
 public:
  PageServer();
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  // The reply to a GET or POST of this path (percent-decoded).
  void set_page(const std::string& path, PageReply reply);
  void set_page(const std::string& path, const std::string& utf8_body) {
    set_page(path, PageReply{utf8_body});
  }

  // Runs on the server's thread for every request, before the reply is sent.
  void on_request(std::function<void(const ReceivedRequest&)> hook);

  std::vector<ReceivedRequest> requests() const;
  std::string base_url() const;

 private:
  void answer(const ReceivedRequest& request, PageReply& reply);

  mutable std::mutex mutex_;
  std::map<std::string, PageReply> pages_;            // guarded by mutex_
  std::vector<ReceivedRequest> requests_;             // guarded by mutex_
  std::function<void(const ReceivedRequest&)> hook_;  // guarded by mutex_
  std::unique_ptr<LocalServer> server_;               // last: its handlers use the members above
};

}  // namespace sms::test
