#pragma once

// The runs of a site: fetch the pages its definition names, parse them, give
// back a typed result. A run has no state outside its call, so runs may
// overlap freely on any threads.
//
// A run ends early, as HttpFailure::cancelled, once the stop token of its
// options is requested; whoever starts runs owns the stop source.
//
// A site whose definition keeps a session ([session]) has its cookies sent
// with its requests, its start page fetched first when none is kept, and a
// redirect's cookies carried to its next hop. A page that answers 429 (or
// 503 with Retry-After) fails as rate_limited, with the wait the site asked
// for; one with a browser check in front of it as blocked.
//
// The forms taking an interface number run the built-in definition of
// interface 1..4 (std::out_of_range otherwise) at urls.of(interface_number).

#include <memory>
#include <stop_token>
#include <string>

#include "sites/results.h"
#include "sites/site_definition.h"
#include "sites/site_sessions.h"
#include "sites/site_urls.h"

namespace sms {

struct RunOptions {
  std::stop_token stop{};
  // The proxy of every request of the run ("http://host:port", any scheme
  // libcurl takes). Empty: the proxy environment variables, as curl reads
  // them (http_proxy, https_proxy, all_proxy, no_proxy; credentials only from
  // their URLs).
  std::string proxy{};
  // The sessions of the sites that keep one, shared by the runs of whoever
  // owns them. None: a run of such a site keeps its cookies to itself.
  std::shared_ptr<SiteSessions> sessions{};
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
