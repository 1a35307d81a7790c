#pragma once

// The runs of a site: fetch the pages its definition names, parse them, give
// back a typed result. A run has no state outside its call, so runs may
// overlap freely on any threads.
//
// A run ends early, as HttpFailure::cancelled, once the stop token of its
// options is requested; whoever starts runs owns the stop source.
//
// The forms taking an interface number run the built-in definition of
// interface 1..4 (std::out_of_range otherwise) at urls.of(interface_number).

#include <stop_token>
#include <string>

#include "sites/results.h"
#include "sites/site_definition.h"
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

// A site ready to run: its definition and the base URL every path of it is
// put after (no trailing "/").
struct SiteTarget {
  SiteDefinition definition;
  Text base_url;
};

// The site's number list: all its number pages are asked for at once.
NumberRunResult fetch_numbers(const SiteTarget& site, const RunOptions& options = {});
NumberRunResult fetch_numbers(int interface_number, const SiteUrls& urls,
                              const RunOptions& options = {});

// The messages on the page of phone_number, taken exactly as typed (it is
// percent-encoded into the request, so it stays one value): the first one as
// the log shows it, and every record.
MessageRunResult fetch_message(const SiteTarget& site, const Text& phone_number,
                               const RunOptions& options = {});
MessageRunResult fetch_message(int interface_number, const SiteUrls& urls, const Text& phone_number,
                               const RunOptions& options = {});

}  // namespace sms
