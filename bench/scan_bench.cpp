// What a scan does with each page once it has it: the page's records read
// and summed up (the newest readable time, its age, the services most recent
// first, whether one service wrote to it), on pages of 10 and 100 messages
// whose times are written in each form the sites use; and one time read
// alone, in each form.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "sample_sites/site_pages.h"
#include "sites/built_in_sites.h"
#include "sites/number_scan.h"
#include "sites/page_parsers.h"
#include "text/codepage.h"
#include "times/site_times.h"

namespace {

// Friday 2026-12-18, 09:30:05 in Shanghai.
const std::chrono::system_clock::time_point kReadAt =
    std::chrono::sys_days{std::chrono::year{2026} / 12 / 18} + std::chrono::hours{1} +
    std::chrono::minutes{30} + std::chrono::seconds{5};

const std::array<std::string, 5> kTimes{"2026-12-18 09:27:05", "12-18 09:27", "09:27", "3分钟前",
                                        "1797557225"};

void read_time(benchmark::State& state) {
  const std::string& time = kTimes[static_cast<std::size_t>(state.range(0))];
  const sms::TimeReading reading{.read_at = kReadAt};
  for (auto _ : state) {
    benchmark::DoNotOptimize(sms::read_site_time(time, reading));
  }
  state.SetLabel(time);
}
BENCHMARK(read_time)->DenseRange(0, static_cast<int>(kTimes.size()) - 1);

void summarise(benchmark::State& state) {
  const int count = static_cast<int>(state.range(1));
  std::vector<sms::sample::SampleMessage> messages;
  for (int i = 0; i < count; ++i) {
    messages.push_back({"1069" + std::to_string(10000 + i),
                        i % 3 == 0 ? "Telegram code " + std::to_string(48213 + i)
                                   : "【云途出行】您的验证码是 " + std::to_string(100000 + i) +
                                         "，5分钟内有效，请勿泄露给他人。",
                        kTimes[static_cast<std::size_t>(state.range(0))], "", i});
  }
  const std::string body =
      sms::sample::chat_message_page("接口1", "sms.example.org", "17000000001", messages).body;
  const sms::SiteDefinition& site = sms::built_in_definition(1);
  const sms::ScanSettings settings{.unused_by = sms::utf8_to_ansi("telegram")};
  for (auto _ : state) {
    const sms::Text text = sms::decode_page(std::string_view(body));
    const sms::NumberScan scan =
        sms::summarise_page(site, sms::parse_records(site, text), kReadAt, settings);
    if (scan.messages != static_cast<std::size_t>(count) || !scan.age) {
      state.SkipWithError("the page was not read whole");
      break;
    }
    benchmark::DoNotOptimize(scan);
  }
  state.SetLabel(kTimes[static_cast<std::size_t>(state.range(0))]);
  state.counters["per_message"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(summarise)
    ->ArgNames({"form", "messages"})
    ->ArgsProduct({{0, 3}, {10, 100}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
