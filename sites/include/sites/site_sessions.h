#pragma once

// The sessions of the sites whose definitions keep one ([session] cookies =
// true): each site's cookies, in memory, shared by all its runs for as long
// as whoever runs them keeps this (the window, a command of sms-fetch), and
// never written anywhere. Each site has a jar of its own, so one site's
// cookies never reach another, whatever the requests share underneath.
// Safe to use from any thread.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "sites/site_definition.h"
#include "text/types.h"
#include "web/cookie_jar.h"

namespace sms {

struct SiteSession {
  CookieJar jar;
  // Held while a run fetches the start page, so that runs that overlap ask
  // for it once.
  std::mutex starting;
};

class SiteSessions {
 public:
  // The session of the site at base_url, made at its first use.
  std::shared_ptr<SiteSession> of(const SiteDefinition& site, const Text& base_url);

 private:
  std::mutex mutex_;
  std::map<std::pair<std::string, Text>, std::shared_ptr<SiteSession>> sessions_;  // guarded
};

}  // namespace sms
