#include "page_fetch.h"

#include "sites/page_parsers.h"

namespace sms::detail {
namespace {

constexpr int kPost = 1;

FetchedPage fetch(const Text& url, HttpOptions options, const RunOptions& run) {
  FetchedPage page;
  options.stop = run.stop;
  options.proxy_address = run.proxy;
  options.proxy_from_environment = true;
  options.failure = &page.failure;
  options.status_code = &page.status;
  page.text = decode_page(http_request(url, options));
  return page;
}

}  // namespace

FetchedPage fetch_page(const Text& url, const RunOptions& options,
                       std::atomic<long long>* body_budget) {
  return fetch(url, HttpOptions{.shared_body_budget = body_budget}, options);
}

FetchedPage post_form(const Text& url, const Text& form_body, const RunOptions& options) {
  return fetch(url, HttpOptions{.method = kPost, .post_text = form_body}, options);
}

}  // namespace sms::detail
