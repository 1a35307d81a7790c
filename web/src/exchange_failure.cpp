/*
 * Turns the state in which libcurl left a transfer into one HttpFailure. A CURLE_OK transfer is
 * judged by its status and route; otherwise the first matching check wins, so the recorded flags
 * and CONNECT status outrank the bare code. Transfer::finish asks only when the loop has forced no
 * failure.
 */
#include "exchange_failure.h"

namespace sms::detail {
namespace {

constexpr long kProxyAuthenticationRequired = 407;

bool is_tls_failure(CURLcode code) {
  switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
      return true;
    default:
      return false;
  }
}

}  // namespace

HttpFailure failure_of(const FinishedTransfer& transfer) {
  if (transfer.code == CURLE_OK) {
    // Only a forwarding proxy answers in the server's place.
    const bool proxy_refused =
        transfer.route == ProxyRoute::forwarding && transfer.status == kProxyAuthenticationRequired;
    return proxy_refused ? HttpFailure::proxy_auth : HttpFailure::none;
  }
  // A callback that returns 0 makes libcurl report CURLE_WRITE_ERROR, which alone would end as
  // other; the flags keep the real cause. CURLE_FILESIZE_EXCEEDED can come from an announced
  // length, before on_body has set its flag.
  if (transfer.body_too_large || transfer.code == CURLE_FILESIZE_EXCEEDED) {
    return HttpFailure::too_large;
  }
  if (transfer.headers_too_large) {
    return HttpFailure::headers_too_large;
  }
  if (transfer.connect_status == kProxyAuthenticationRequired) {
    return HttpFailure::proxy_auth;
  }
  if (is_tls_failure(transfer.code)) {
    return HttpFailure::tls;
  }
  switch (transfer.code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpFailure::proxy_name_resolution;
    case CURLE_COULDNT_RESOLVE_HOST:
      return HttpFailure::name_resolution;
    case CURLE_COULDNT_CONNECT:
      // Through a proxy, every connection is to the proxy.
      return transfer.route == ProxyRoute::direct ? HttpFailure::connection
                                                  : HttpFailure::proxy_connection;
    // The loop also passes CURLE_GOT_NOTHING for a transfer that stopped without a completion
    // message.
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return HttpFailure::connection;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailure::timeout;
    // Lands here, for example: CURLE_TOO_MANY_REDIRECTS after the tenth redirect, or a write error
    // from a failed allocation in a callback, which sets no flag.
    default:
      return HttpFailure::other;
  }
}

}  // namespace sms::detail
