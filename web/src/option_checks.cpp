#include "option_checks.h"

#include <mutex>
#include <set>
#include <string>

#include "web/libcurl_options.h"
#include "web/testing.h"

namespace sms {
namespace detail {
namespace {

thread_local std::set<std::string> options_refused_for_tests;

std::mutex& refused_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<RefusedOption>& last_refused() {
  static std::optional<RefusedOption> refused;
  return refused;
}

std::string libcurl_version() {
  const curl_version_info_data* info =
      ensure_curl_initialised() ? curl().version_info(CURLVERSION_NOW) : nullptr;
  return info != nullptr && info->version != nullptr ? info->version : "?";
}

bool refused_for_tests(const char* name) {
  return !options_refused_for_tests.empty() && options_refused_for_tests.count(name) > 0;
}

}  // namespace

bool option_taken(CURLcode code, const char* name) {
  return code == CURLE_OK && !refused_for_tests(name);
}

bool option_taken(CURLMcode code, const char* name) {
  return code == CURLM_OK && !refused_for_tests(name);
}

void note_refused_option(const char* name) {
  RefusedOption refused{name, libcurl_version()};
  const std::lock_guard lock(refused_mutex());
  last_refused() = std::move(refused);
}

}  // namespace detail

std::optional<RefusedOption> last_refused_option() {
  const std::lock_guard lock(detail::refused_mutex());
  return detail::last_refused();
}

namespace testing {

void refuse_curl_option(const std::string& name) {
  if (name.empty()) {
    detail::options_refused_for_tests.clear();
  } else {
    detail::options_refused_for_tests.insert(name);
  }
}

}  // namespace testing
}  // namespace sms
