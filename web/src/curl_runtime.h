#pragma once

// libcurl's process-wide state. libcurl is loaded when the first exchange
// needs it rather than with the program: a window that has fetched nothing
// yet carries neither libcurl nor the TLS and other libraries it brings, nor
// their set-up (some megabytes of memory). Once loaded and initialised it is
// never unloaded or torn down (worker threads may still be inside libcurl
// while the program exits).

#include <curl/curl.h>

namespace sms::detail {

// The functions of libcurl this layer calls.
struct CurlFunctions {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_share_init) share_init;
  decltype(&::curl_share_setopt) share_setopt;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_reset) easy_reset;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_multi_setopt) multi_setopt;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_wakeup) multi_wakeup;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_url) url;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_free) free;
  decltype(&::curl_version_info) version_info;
};

// Loads libcurl and runs curl_global_init, exactly once, whichever thread
// gets here first; false when either failed, and then libcurl must not be
// used (every exchange fails as object_creation).
bool ensure_curl_initialised();

// libcurl's functions; only once ensure_curl_initialised() said true.
const CurlFunctions& curl();

// The share handle every request object joins: name lookups and TLS sessions
// are remembered across objects and threads, under our locks.
CURLSH* shared_lookup_and_tls_caches();

}  // namespace sms::detail
