#pragma once

// The one routine through which every page is fetched: a synchronous HTTP
// exchange on libcurl.
//
//   Bytes body = http_request(url);                                   // GET
//   Bytes body = http_request(url, {.method = 1, .post_text = form}); // POST
//
// Every option keeps its "left out" meaning when not set: the booleans
// merge_cookies, complete_headers and fix_header_case default to true and
// proxy_auth_kind to 1; send_cookies and reuse_object act only when given, so
// a given but empty cookie text still sends an empty Cookie header. The
// pointers name the caller's own variables, read and written in place.
//
// On the wire: HTTP/1.1 only to http and https addresses; code page 936
// texts (url, header values, text body) go out as UTF-8, the url's non-ASCII
// bytes and blanks percent-encoded; up to 10 redirects are followed; the
// server's certificate is checked against the system's trusted authorities.
// Besides our headers only Host, Content-Length and, through a proxy,
// Proxy-Connection go out. A header with an empty name or a line break in it
// is left out. Connections are kept and reused by later calls to the same
// server, from any thread. Every libcurl option is checked as it is set: a
// request whose option the libcurl in use refuses fails as option_refused
// and is not sent (libcurl_options.h).
//
// Without a response (refused, silent, certificate rejected, body too large,
// stopped, or a proxy that refused us with 407, could not be reached or has
// a name that does not resolve) the call behaves as a failed send: empty
// body, empty response headers, status 0, and as received cookies nothing
// or, when merging, the cookies sent in their normal form.

#include <atomic>
#include <memory>
#include <stop_token>
#include <vector>

#include "text/types.h"
#include "web/http_failure.h"

namespace sms {

class CookieJar;
class HttpSession;

// The bound on a response body; a larger one ends the exchange as a failure.
inline constexpr long long kMaxResponseBytes = 64LL * 1024 * 1024;
// The bound on all response header lines of an exchange (below libcurl's
// own), so headers too large for any page end as a failure of their own.
inline constexpr long long kMaxResponseHeaderBytes = 256LL * 1024;

// Every member has a default initializer, so call sites can name only the
// options they use: {.method = 1, .post_text = body}.
struct HttpOptions {
  // 0 GET, 1 POST, 2 HEAD, 3 PUT, 4 OPTIONS, 5 DELETE, 6 TRACE, 7 CONNECT;
  // any other value GET.
  int method = 0;
  Text post_text{};  // request body as text (sent as UTF-8)
  // in/out: sent as the Cookie header ("Cookie:" removed); the merged
  // cookies are written back.
  Text* send_cookies = nullptr;
  // out: the cookies gathered from Set-Cookie lines (or the merge).
  Text* received_cookies = nullptr;
  // in/out: header lines joined by CR LF; the completed, re-cased text is
  // written back.
  Text* extra_headers = nullptr;
  // out: "Name: value" lines of the final response joined by CR LF.
  Text* response_headers = nullptr;
  int* status_code = nullptr;  // out: HTTP status, 0 without a response
  bool no_redirect = false;    // true returns a redirect instead of following it
  Bytes post_bytes{};          // request body as bytes; sent instead of post_text when not empty
  // Proxy server, "host:port" or a URL ("http://host:port"); empty: no
  // proxy, unless proxy_from_environment.
  Text proxy_address{};
  // Seconds for connecting (name lookup, TCP, TLS, proxy tunnel) and, once
  // connected, the longest time without progress (body bytes, bytes sent, a
  // final response's headers; header lines or interim 1xx responses alone
  // are none); the whole exchange ends after four times as long. 0 or below:
  // 15 s (60 s in all); -1: libcurl's own limits (5 min to connect, no other).
  int timeout_seconds = 0;
  Text proxy_user{};
  Text proxy_password{};
  int proxy_auth_kind = 1;  // only 1 (Basic) sends credentials
  HttpSession* reuse_object = nullptr;
  bool merge_cookies = true;
  bool complete_headers = true;
  bool fix_header_case = true;
  HttpFailure* failure = nullptr;  // out: why no response came (none when one did)
  // Requesting a stop ends the exchange within a fraction of a second, as a
  // failed send (HttpFailure::cancelled); a call whose stop was already
  // requested fails so at once. The stop belongs to whoever made the request:
  // no other call is touched.
  std::stop_token stop{};
  // With no proxy_address: take the proxy from the environment the way curl
  // does (http_proxy, https_proxy, all_proxy, no_proxy, and credentials only
  // from their URLs). Left false, the environment is ignored.
  bool proxy_from_environment = false;
  // Shared by the calls of one job whose bodies are kept together (the
  // pages of one list, joined into one text): the body bytes they may still
  // receive together. A body that would take more than is left ends its
  // exchange as too_large, as one past kMaxResponseBytes does. Left out,
  // each body has the bound of one response alone.
  std::atomic<long long>* shared_body_budget = nullptr;
  // The cookies of a site, kept between calls. The jar's cookies for the
  // address go with the request (in its Cookie header, after any cookies
  // given otherwise), and the cookies every response sets go into it. So
  // that each hop of a redirect carries the cookies set before it, the call
  // follows redirects itself, as libcurl would (301, 302 and 303 turn a POST
  // into a GET; at most 10; http and https only); the other cookie options
  // see the final response alone. Cookies given otherwise do not follow a
  // redirect to another server.
  CookieJar* cookie_jar = nullptr;
};

// Performs one exchange and returns the response body exactly as received (no
// decompression); empty when there is none or the exchange failed.
Bytes http_request(const Text& url, const HttpOptions& options = {});

// One exchange of several that belong to one job.
struct HttpCall {
  Text url;
  HttpOptions options{};
};

// Performs the exchanges of one job together, over one set of connections:
// at most six at once to one server (the others wait their turn and reuse a
// connection that comes free, HTTP/1.1 keep-alive), so a job of many pages
// neither opens a burst of connections nor sets up more than it needs.
// Returns the bodies in the order of the calls, and fills each call's
// outputs; each exchange has exactly the options, limits, stop and failure
// kinds it would have in http_request. A call waiting for its turn fails as
// a time-out only when the calls ahead of it to its server get nowhere for
// its time-out, and at once as cancelled when its stop is requested. The
// job's connections stay open for later calls, as http_request's do;
// reuse_object has no effect here. When no request object can be had, every
// call fails as object_creation, touching none of the caller's variables.
// It is http_request_each (web/http_pool.h) over the list, for a job that
// wants every body at its end.
std::vector<Bytes> http_request_all(const std::vector<HttpCall>& calls);

// A request object the caller keeps and passes to several calls, one after
// the other, as HttpOptions::reuse_object. It keeps its connection alive
// between them. Not for use by two threads at once. Its libcurl handles are
// made at the first call that uses it; when that fails, the call fails as
// object_creation and a later call tries again.
class HttpSession {
 public:
  HttpSession();
  ~HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

 private:
  friend struct HttpSessionAccess;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sms
