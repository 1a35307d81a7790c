#include "sites/slow_down_waits.h"

#include <algorithm>

namespace sms {
namespace {

std::string key_of(const SiteTarget& site) {
  return site.definition.id + ' ' + site.base_url;
}

bool rate_limited(const NumberRunResult& result) {
  return std::any_of(
      result.unanswered.begin(), result.unanswered.end(),
      [](const UnansweredPage& page) { return page.failure == HttpFailure::rate_limited; });
}

}  // namespace

bool SlowDownWaits::may_run(const SiteTarget& site, Clock::time_point now) const {
  return resume_at(site, now) <= now;
}

SlowDownWaits::Clock::time_point SlowDownWaits::resume_at(const SiteTarget& site,
                                                          Clock::time_point now) const {
  const auto found = ends_.find(key_of(site));
  return found == ends_.end() ? now : found->second;
}

bool SlowDownWaits::note(const SiteTarget& site, const MessageRunResult& result,
                         Clock::time_point now) {
  return result.failure != HttpFailure::rate_limited || note_wait(site, result.wait, now);
}

bool SlowDownWaits::note(const SiteTarget& site, const NumberRunResult& result,
                         Clock::time_point now) {
  return !rate_limited(result) || note_wait(site, result.wait, now);
}

bool SlowDownWaits::note_wait(const SiteTarget& site, std::chrono::seconds wait,
                              Clock::time_point now) {
  Clock::time_point& end = ends_[key_of(site)];
  const bool within_a_wait = end > now;
  end = std::max(end, now + std::min(wait, kLongestSlowDownWait));
  return !within_a_wait;
}

}  // namespace sms
