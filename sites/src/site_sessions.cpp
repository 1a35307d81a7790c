#include "sites/site_sessions.h"

namespace sms {

std::shared_ptr<SiteSession> SiteSessions::of(const SiteDefinition& site, const Text& base_url) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<SiteSession>& session = sessions_[{site.id, base_url}];
  if (!session) {
    session = std::make_shared<SiteSession>();
  }
  return session;
}

}  // namespace sms
