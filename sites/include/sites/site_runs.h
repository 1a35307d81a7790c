#pragma once

// The runs of the four interfaces: fetch the pages, parse them, give back a
// typed result. A run has no state outside its call, so runs may overlap
// freely on any threads.
//
// A run ends early, as HttpFailure::cancelled, once the stop token of its
// options is requested; whoever starts runs owns the stop source.
//
// interface_number must be 1..4 (std::out_of_range otherwise).

#include <stop_token>
#include <string>

#include "sites/results.h"
#include "sites/site_urls.h"

namespace sms {

struct RunOptions {
  std::stop_token stop{};
  // The proxy of every request of the run ("http://host:port", any scheme
  // libcurl takes). Empty: the proxy environment variables, as curl reads
  // them (http_proxy, https_proxy, all_proxy, no_proxy; credentials only from
  // their URLs).
  std::string proxy{};
};

// The interface's number list: interface 4 asks for its ten index pages at
// once.
NumberRunResult fetch_numbers(int interface_number, const SiteUrls& urls,
                              const RunOptions& options = {});

// The first message on the page of phone_number, taken exactly as typed (it
// is percent-encoded into the request, so it stays one value).
MessageRunResult fetch_message(int interface_number, const SiteUrls& urls, const Text& phone_number,
                               const RunOptions& options = {});

}  // namespace sms
