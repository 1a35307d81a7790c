// A number's message page read whole, as every message run reads it: the
// log's first message and every record, on pages of 100 and 1000 messages
// laid out as each interface's site lays them out. The time per message
// stays the same from 100 to 1000: the records are cut in one pass.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sample_sites/site_pages.h"
#include "sites/built_in_sites.h"
#include "sites/page_parsers.h"

namespace {

std::vector<sms::sample::SampleMessage> messages(int count) {
  std::vector<sms::sample::SampleMessage> list;
  for (int i = 0; i < count; ++i) {
    list.push_back({"1069" + std::to_string(10000 + i),
                    "【云途出行】您的验证码是 " + std::to_string(100000 + i) +
                        "，5分钟内有效，请勿泄露给他人。",
                    "2024-05-01 08:30:05", "", i});
  }
  return list;
}

std::string page(int interface_number, int count) {
  switch (interface_number) {
    case 2:
      return sms::sample::site2_message_answer("17000000001", messages(count)).body;
    case 3:
      return sms::sample::site3_message_page("17000000001", messages(count)).body;
    default:
      return sms::sample::chat_message_page("接口1", "sms.example.org", "17000000001",
                                            messages(count))
          .body;
  }
}

void read_page(benchmark::State& state) {
  const int interface_number = static_cast<int>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  const std::string body = page(interface_number, count);
  const sms::Text text = sms::decode_page(std::string_view(body));
  const sms::SiteDefinition& site = sms::built_in_definition(interface_number);
  for (auto _ : state) {
    const sms::ParsedMessagePage read = sms::parse_message_page(site, text);
    if (read.records.records.size() != static_cast<std::size_t>(count)) {
      state.SkipWithError("a record was lost");
      break;
    }
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(body.size()));
  state.counters["per_message"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(read_page)
    ->ArgNames({"interface", "messages"})
    ->ArgsProduct({{1, 2, 3}, {100, 1000}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
