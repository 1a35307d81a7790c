// The sites' times on arbitrary texts, read at moments and in zones the
// fuzzer picks: besides never crashing, a time that reads is never further
// ahead of the moment of reading than a fast clock allows, nor more than a
// century before it; reading it again gives the same, and so does reading
// it with blanks around it.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "times/site_times.h"

namespace {

using sms::fuzz::check;

constexpr std::array<const char*, 6> kZones{"Asia/Shanghai",       "UTC",
                                            "Europe/Berlin",       "America/New_York",
                                            "Australia/Lord_Howe", "Mars/Olympus"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  // Between 2001 and 2100.
  const auto read_at = std::chrono::system_clock::time_point(
      std::chrono::seconds(provider.ConsumeIntegralInRange<std::int64_t>(1000000000, 4102444800)));
  const char* zone = kZones[provider.ConsumeIntegralInRange<std::size_t>(0, kZones.size() - 1)];
  const std::string text = provider.ConsumeRemainingBytesAsString();
  const sms::TimeReading reading{.zone = zone, .read_at = read_at};

  const std::optional<std::chrono::sys_seconds> instant = sms::read_site_time(text, reading);
  if (instant) {
    const auto at = std::chrono::floor<std::chrono::seconds>(read_at);
    check(*instant <= at + sms::kClockSkew, "a time is never ahead of now by more than the skew");
    check(*instant >= at - std::chrono::hours(24 * 366 * 101),
          "a time is never more than a century back");
  }
  check(sms::read_site_time(text, reading) == instant, "reading again gives the same");
  check(sms::read_site_time(" " + text + "\t", reading) == instant, "blanks around change nothing");
  return 0;
}
