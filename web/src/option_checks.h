#pragma once

// Setting libcurl options with their results checked: the first option the
// libcurl in use refuses is noted (libcurl_options.h) and the request it was
// for fails instead of going on without it.

#include <curl/curl.h>

#include "curl_runtime.h"

namespace sms::detail {

// Whether libcurl took an option it answered with code. A test may make an
// option count as refused on its thread (web/testing.h).
bool option_taken(CURLcode code, const char* name);
bool option_taken(CURLMcode code, const char* name);

// Notes that the option was refused: last_refused_option() names it.
void note_refused_option(const char* name);

// The options of one easy handle, set in turn until one is refused; the
// rest are then left alone.
class EasyOptions {
 public:
  explicit EasyOptions(CURL* easy) : easy_(easy) {}

  template <typename Value>
  void set(CURLoption option, const char* name, Value value) {
    if (refused_ == nullptr && !option_taken(curl().easy_setopt(easy_, option, value), name)) {
      refused_ = name;
      note_refused_option(name);
    }
  }

  // An option with a fallback: false, and nothing noted, when refused.
  template <typename Value>
  bool try_set(CURLoption option, const char* name, Value value) {
    return refused_ == nullptr && option_taken(curl().easy_setopt(easy_, option, value), name);
  }

  // The first option refused; nullptr while all were taken.
  const char* refused() const { return refused_; }

 private:
  CURL* easy_;
  const char* refused_ = nullptr;
};

}  // namespace sms::detail
