/*
 * Serves stored pages over HTTP and keeps a copy of the GET and POST requests it gets. The httplib
 * handler turns a request into a ReceivedRequest, lets answer() fill the reply and copies that
 * into the response. pages_, requests_ and hook_ are shared between the test and the handler, so
 * they are touched under mutex_.
 */
#include "support/page_server.h"

#include "support/local_servers.h"

namespace sms::test {

PageServer::PageServer() {
  const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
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
  server_ = std::make_unique<LocalServer>([&](httplib::Server& server) {
    server.Get(".*", handle);
    server.Post(".*", handle);
  });
}

PageServer::~PageServer() = default;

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
  return server_->url("");
}

// Runs a copy of the hook after mutex_ is released, so a hook may call set_page() or requests()
// without a deadlock. As the reply is chosen before, a page the hook sets counts from the next
// request on.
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
