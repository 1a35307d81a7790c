#include "exchange.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include "curl_runtime.h"
#include "exchange_failure.h"
#include "option_checks.h"
#include "text/codepage.h"
#include "wire_text.h"

namespace sms::detail {
namespace {

constexpr long kMaxRedirects = 10;

class HeaderList {
 public:
  HeaderList() = default;
  ~HeaderList() { curl().slist_free_all(list_); }
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;

  bool append(const std::string& entry) {
    curl_slist* extended = curl().slist_append(list_, entry.c_str());
    if (extended == nullptr) {
      return false;
    }
    list_ = extended;
    return true;
  }
  curl_slist* get() const { return list_; }
  curl_slist* release() { return std::exchange(list_, nullptr); }

 private:
  curl_slist* list_ = nullptr;
};

}  // namespace

// What the callbacks collect while the transfer runs.
struct Transfer::Receiver {
  Bytes body;
  std::atomic<long long>* shared_body_budget = nullptr;
  bool too_large = false;
  bool headers_too_large = false;
  std::vector<Text> header_lines;  // of the response being read
  bool keep_set_cookies = false;
  std::vector<std::string> set_cookies;  // of the response being read
  long long header_bytes = 0;            // of every response of the exchange
  bool interim_response = false;         // the header block being read is a 1xx one
  // Body bytes and the header blocks of final responses: what shows that the
  // exchange gets anywhere. Header lines alone, or interim responses, do not.
  long long useful = 0;
};

namespace {

using Receiver = Transfer::Receiver;

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* receiver = static_cast<Receiver*>(user);
  const size_t length = size * count;
  const auto taken = static_cast<long long>(length);
  receiver->useful += taken;
  if (static_cast<long long>(receiver->body.size()) + taken > kMaxResponseBytes ||
      (receiver->shared_body_budget != nullptr &&
       receiver->shared_body_budget->fetch_sub(taken) < taken)) {
    receiver->too_large = true;
    return 0;  // any other count than length ends the transfer
  }
  try {
    receiver->body.insert(receiver->body.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return length;
}

// The status of a status line ("HTTP/1.1 100 Continue"), 0 when unreadable.
int status_of(const std::string& line) {
  const std::size_t space = line.find(' ');
  if (space == std::string::npos || space + 4 > line.size()) {
    return 0;
  }
  int status = 0;
  for (std::size_t i = space + 1; i < space + 4; ++i) {
    if (line[i] < '0' || line[i] > '9') {
      return 0;
    }
    status = status * 10 + (line[i] - '0');
  }
  return status;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* receiver = static_cast<Receiver*>(user);
  const size_t length = size * count;
  receiver->header_bytes += static_cast<long long>(length);
  if (receiver->header_bytes > kMaxResponseHeaderBytes) {
    receiver->headers_too_large = true;
    return 0;
  }
  if (length == 0) {
    return 0;
  }
  try {
    const std::string line(data, length);
    if (line.rfind("HTTP/", 0) == 0) {
      // A new response (after a redirect or an interim 1xx): only the last
      // one's headers are reported.
      receiver->header_lines.clear();
      receiver->set_cookies.clear();
      const int status = status_of(line);
      receiver->interim_response = status >= 100 && status < 200;
    } else if (line == "\r\n" || line == "\n") {
      if (!receiver->interim_response) {
        ++receiver->useful;  // a final response's headers are complete
      }
    } else if ((line[0] == ' ' || line[0] == '\t') && !receiver->header_lines.empty()) {
      receiver->header_lines.back() += continuation_as_text(line);
    } else if (std::optional<Text> text = response_header_line_as_text(line)) {
      receiver->header_lines.push_back(std::move(*text));
      if (receiver->keep_set_cookies) {
        if (std::optional<std::string> value = set_cookie_value(line)) {
          receiver->set_cookies.push_back(std::move(*value));
        }
      }
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return length;
}

bool has_header(const std::vector<HeaderPair>& headers, const char* name) {
  return std::any_of(headers.begin(), headers.end(), [name](const HeaderPair& header) {
    return header.first.size() == std::strlen(name) &&
           std::equal(header.first.begin(), header.first.end(), name, [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) ==
                    std::tolower(static_cast<unsigned char>(b));
           });
  });
}

// The request headers in order, then entries that stop libcurl from adding
// headers of its own where ours decide: its "Accept: */*", the form
// Content-Type it adds to every body, and "Expect: 100-continue".
bool build_header_list(const std::vector<HeaderPair>& headers, HeaderList& list) {
  for (const HeaderPair& header : headers) {
    if (std::optional<std::string> entry = header_entry_for_wire(header)) {
      if (!list.append(*entry)) {
        return false;
      }
    }
  }
  for (const char* own : {"Accept", "Content-Type", "Expect"}) {
    if (!has_header(headers, own) && !list.append(std::string(own) + ":")) {
      return false;
    }
  }
  return true;
}

void set_method_and_body(EasyOptions& options, const ExchangeRequest& request,
                         const std::string& body) {
  const std::string method = request.method_name;
  if (method == "HEAD") {
    options.set(CURLOPT_NOBODY, "CURLOPT_NOBODY", 1L);
    return;
  }
  // POST and PUT always carry a body, if only an empty one (Content-Length: 0).
  if (!body.empty() || method == "POST" || method == "PUT") {
    options.set(CURLOPT_POSTFIELDSIZE_LARGE, "CURLOPT_POSTFIELDSIZE_LARGE",
                static_cast<curl_off_t>(body.size()));
    options.set(CURLOPT_POSTFIELDS, "CURLOPT_POSTFIELDS", body.data());
  } else {
    options.set(CURLOPT_HTTPGET, "CURLOPT_HTTPGET", 1L);
  }
  if (method != "POST" && method != "GET") {
    options.set(CURLOPT_CUSTOMREQUEST, "CURLOPT_CUSTOMREQUEST", request.method_name);
  } else if (method == "GET" && !body.empty()) {
    options.set(CURLOPT_CUSTOMREQUEST, "CURLOPT_CUSTOMREQUEST", "GET");
  }
}

// Only http and https, for the address asked for and every redirect. The
// names are the way since libcurl 7.85; an older libcurl takes the bit masks.
void set_protocols(EasyOptions& options) {
#if LIBCURL_VERSION_NUM >= 0x075500
  if (options.try_set(CURLOPT_PROTOCOLS_STR, "CURLOPT_PROTOCOLS_STR", "http,https") &&
      options.try_set(CURLOPT_REDIR_PROTOCOLS_STR, "CURLOPT_REDIR_PROTOCOLS_STR", "http,https")) {
    return;
  }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
  options.set(CURLOPT_PROTOCOLS, "CURLOPT_PROTOCOLS",
              static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
  options.set(CURLOPT_REDIR_PROTOCOLS, "CURLOPT_REDIR_PROTOCOLS",
              static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#if LIBCURL_VERSION_NUM >= 0x075500
#pragma GCC diagnostic pop
#endif
}

FinishedTransfer finished_transfer(CURL* easy, CURLcode code, const Receiver& receiver,
                                   const ExchangeRequest& request) {
  FinishedTransfer transfer;
  transfer.code = code;
  curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &transfer.status);
  curl().easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &transfer.connect_status);
  const char* last_url = nullptr;
  curl().easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &last_url);
  transfer.route = proxy_route(last_url != nullptr ? last_url : "",
                               ansi_to_utf8(request.proxy_address), request.proxy_from_environment);
  transfer.body_too_large = receiver.too_large;
  transfer.headers_too_large = receiver.headers_too_large;
  return transfer;
}

}  // namespace

Transfer::Transfer(const ExchangeRequest& request)
    : request_(request), receiver_(std::make_unique<Receiver>()) {}

Transfer::~Transfer() {
  curl().slist_free_all(header_list_);
}

Transfer::Prepared Transfer::prepare(CURL* easy) {
  // Open: a reused handle starts from scratch, keeping its connections.
  curl().easy_reset(easy);
  *receiver_ = Receiver{};
  receiver_->shared_body_budget = request_.shared_body_budget;
  receiver_->keep_set_cookies = request_.keep_set_cookies;

  url_ = url_for_wire(request_.url);
  body_ = !request_.body_bytes.empty()
              ? std::string(request_.body_bytes.begin(), request_.body_bytes.end())
              : ansi_to_utf8(request_.body_text);
  HeaderList headers;
  if (!build_header_list(request_.headers, headers)) {
    return Prepared::failed;
  }
  curl().slist_free_all(header_list_);
  header_list_ = headers.release();

  // Every option is checked: one the libcurl in use refuses fails the
  // exchange before anything is sent, rather than letting it go without.
  EasyOptions options(easy);
  options.set(CURLOPT_URL, "CURLOPT_URL", url_.c_str());
  options.set(CURLOPT_NOSIGNAL, "CURLOPT_NOSIGNAL", 1L);
  options.set(CURLOPT_HTTP_VERSION, "CURLOPT_HTTP_VERSION",
              static_cast<long>(CURL_HTTP_VERSION_1_1));
  set_protocols(options);
  // libcurl's defaults, said here so that a libcurl that does not check
  // certificates cannot be taken for one that does.
  options.set(CURLOPT_SSL_VERIFYPEER, "CURLOPT_SSL_VERIFYPEER", 1L);
  options.set(CURLOPT_SSL_VERIFYHOST, "CURLOPT_SSL_VERIFYHOST", 2L);
  options.set(CURLOPT_PROXY_SSL_VERIFYPEER, "CURLOPT_PROXY_SSL_VERIFYPEER", 1L);
  options.set(CURLOPT_PROXY_SSL_VERIFYHOST, "CURLOPT_PROXY_SSL_VERIFYHOST", 2L);
  options.set(CURLOPT_FOLLOWLOCATION, "CURLOPT_FOLLOWLOCATION",
              request_.follow_redirects ? 1L : 0L);
  options.set(CURLOPT_MAXREDIRS, "CURLOPT_MAXREDIRS", kMaxRedirects);
  if (request_.timeout_ms > 0) {
    options.set(CURLOPT_CONNECTTIMEOUT_MS, "CURLOPT_CONNECTTIMEOUT_MS", request_.timeout_ms);
  }

  // A proxy of our own goes for every address, whatever no_proxy says. With
  // none, an empty proxy string keeps libcurl from taking one from the
  // environment, unless that is asked for.
  proxy_ = ansi_to_utf8(request_.proxy_address);
  if (!proxy_.empty()) {
    options.set(CURLOPT_PROXY, "CURLOPT_PROXY", proxy_.c_str());
    options.set(CURLOPT_NOPROXY, "CURLOPT_NOPROXY", "");
  } else if (!request_.proxy_from_environment) {
    options.set(CURLOPT_PROXY, "CURLOPT_PROXY", "");
  }
  if (request_.send_proxy_credentials) {
    // libcurl sends "Proxy-Authorization: Basic" + Base64 of "user:password"
    // (the bytes as given) at once, first after Host, and only ever to the
    // proxy: in the request itself for an http url, in the CONNECT request for
    // an https one, never inside the tunnel.
    options.set(CURLOPT_PROXYAUTH, "CURLOPT_PROXYAUTH", static_cast<long>(CURLAUTH_BASIC));
    options.set(CURLOPT_PROXYUSERNAME, "CURLOPT_PROXYUSERNAME", request_.proxy_user.c_str());
    options.set(CURLOPT_PROXYPASSWORD, "CURLOPT_PROXYPASSWORD", request_.proxy_password.c_str());
  }
  // Our headers go to the server only; a CONNECT request carries none of them.
  options.set(CURLOPT_HEADEROPT, "CURLOPT_HEADEROPT", static_cast<long>(CURLHEADER_SEPARATE));
  options.set(CURLOPT_HTTPHEADER, "CURLOPT_HTTPHEADER", header_list_);
  options.set(CURLOPT_SUPPRESS_CONNECT_HEADERS, "CURLOPT_SUPPRESS_CONNECT_HEADERS", 1L);
  set_method_and_body(options, request_, body_);

  options.set(CURLOPT_WRITEFUNCTION, "CURLOPT_WRITEFUNCTION", &on_body);
  options.set(CURLOPT_WRITEDATA, "CURLOPT_WRITEDATA", receiver_.get());
  options.set(CURLOPT_HEADERFUNCTION, "CURLOPT_HEADERFUNCTION", &on_header);
  options.set(CURLOPT_HEADERDATA, "CURLOPT_HEADERDATA", receiver_.get());
  options.set(CURLOPT_MAXFILESIZE_LARGE, "CURLOPT_MAXFILESIZE_LARGE",
              static_cast<curl_off_t>(kMaxResponseBytes));
  return options.refused() == nullptr ? Prepared::ready : Prepared::option_refused;
}

Transfer::Progress Transfer::progress(CURL* easy) const {
  curl_off_t uploaded = 0;
  curl_off_t pretransfer_us = 0;
  long redirects = 0;
  curl().easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
  curl().easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer_us);
  curl().easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
  return {receiver_->useful, uploaded, pretransfer_us, redirects};
}

ExchangeResult Transfer::finish(CURL* easy, std::optional<HttpFailure> forced, CURLcode code) {
  ExchangeResult result;
  const FinishedTransfer transfer = finished_transfer(easy, code, *receiver_, request_);
  result.failure = forced ? *forced : failure_of(transfer);
  if (result.failure != HttpFailure::none) {
    return result;
  }
  result.status = static_cast<int>(transfer.status);
  result.body = std::move(receiver_->body);
  result.set_cookies = std::move(receiver_->set_cookies);
  if (!request_.follow_redirects) {
    const char* redirect_url = nullptr;
    if (curl().easy_getinfo(easy, CURLINFO_REDIRECT_URL, &redirect_url) == CURLE_OK &&
        redirect_url != nullptr) {
      result.redirect_url = redirect_url;
    }
  }
  for (const Text& line : receiver_->header_lines) {
    if (!result.headers.empty()) {
      result.headers += "\r\n";
    }
    result.headers += line;
  }
  return result;
}

}  // namespace sms::detail
