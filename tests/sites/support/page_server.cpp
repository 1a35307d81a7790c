/*
 * Runs an HTTP server on a free loopback port that answers GET and POST with pages a test sets by
 * path, and keeps a record of what it received. A request goes from the library's handler through
 * answer(), which records it, picks the page and runs the hook before the response is filled in.
 * The mutex guards the pages, hook and record, since handlers and the test run on different
 * threads.
 */
#include "page_server.h"

#include <httplib.h>

#include <stdexcept>

namespace sms::test {

PageServer::PageServer() : server_(std::make_unique<httplib::Server>()) {
  auto handle = [this](const httplib::Request& request, httplib::Response& response) {
    ReceivedRequest received{request.method,
                             request.target,
                             request.path,
                             request.body,
                             request.get_header_value("Content-Type"),
                             {}};
    for (const auto& [name, value] : request.params) {
      received.params.emplace(name, value);
    }
    PageReply reply;
    answer(received, reply);
    response.status = reply.status;
    response.set_content(reply.body, reply.content_type.c_str());
  };
  server_->Get(".*", handle);
  server_->Post(".*", handle);
  server_->set_keep_alive_max_count(1);
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) {
    throw std::runtime_error("page server: cannot listen on loopback");
  }
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Waiting here means that a request or stop() right after construction meets a running server.
  while (!server_->is_running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

PageServer::~PageServer() {
  server_->stop();
  thread_.join();
}

void PageServer::set_page(const std::string& path, PageReply reply) {
  std::lock_guard lock(mutex_);
  pages_[path] = std::move(reply);
}

void PageServer::on_request(std::function<void(const ReceivedRequest&)> hook) {
  std::lock_guard lock(mutex_);
  hook_ = std::move(hook);
}

std::vector<ReceivedRequest> PageServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::string PageServer::base_url() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

// The page is copied out before the hook runs, so a hook that calls set_page() changes the next
// reply, not this one. The lock is released first, or such a call would deadlock.
void PageServer::answer(const ReceivedRequest& request, PageReply& reply) {
  std::function<void(const ReceivedRequest&)> hook;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    hook = hook_;
    const auto page = pages_.find(request.path);
    reply = page != pages_.end() ? page->second : PageReply{"<html>not found</html>", 404};
  }
  if (hook) {
    hook(request);
  }
}

}  // namespace sms::test
