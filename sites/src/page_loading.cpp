#include "page_loading.h"

#include "text/codepage.h"
#include "text/primitives.h"

namespace sms {
namespace {

LoadedPage load(const Text& url, int method, const Text& post_text) {
  LoadedPage page;
  HttpOptions options;
  options.method = method;
  options.post_text = post_text;
  options.failure = &page.failure;
  const Bytes body = http_request(url, options);
  page.text = url_decode(bytes_to_text(body), true);
  return page;
}

}  // namespace

LoadedPage load_page(const Text& url) {
  return load(url, 0, {});
}

LoadedPage load_page_by_post(const Text& url, const Text& form_body) {
  return load(url, 1, form_body);
}

}  // namespace sms
