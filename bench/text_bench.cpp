// Throughput of what every downloaded page goes through, on the number list
// pages of bench/pages.h (1 MB and 10 MB): the whole job, and its two steps
// on their own.
//
//   text_bench [--pages=DIR] [benchmark flags]
//
// With --pages the pages are read from DIR (as text_page_tool writes them),
// so the job runs on the very bytes other programs are timed on; otherwise
// they are generated in memory.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "pages.h"
#include "text/codepage.h"
#include "text/extract.h"
#include "text/primitives.h"

namespace {

using sms::bench::kMegabyte;

// Empty means the pages are generated. It has to be set before the first benchmark runs, as pages
// are kept once made.
std::string pages_folder;

// Makes each size once and keeps it; an empty entry means not made yet. Map entries stay where
// they are, so the reference holds while other sizes are added.
const std::string& utf8_page(int megabytes) {
  static std::map<int, std::string> pages;
  std::string& page = pages[megabytes];
  if (page.empty()) {
    if (pages_folder.empty()) {
      page = sms::bench::generated_page(static_cast<std::size_t>(megabytes) * kMegabyte);
    } else {
      const std::string path = pages_folder + "/" + sms::bench::page_file_name(megabytes);
      // A failed read and an empty file both end up as an empty page, and both end the program
      // with status 1.
      page = sms::bench::read_file(path).value_or("");
      if (page.empty()) {
        std::fprintf(stderr, "text_bench: cannot read %s\n", path.c_str());
        std::exit(1);
      }
    }
  }
  return page;
}

// Decoded once and kept, so the benchmarks of the later steps do not time the conversion.
const sms::Text& decoded_page(int megabytes) {
  static std::map<int, sms::Text> pages;
  sms::Text& page = pages[megabytes];
  if (page.empty()) {
    page = sms::url_decode(utf8_page(megabytes), true);
  }
  return page;
}

int megabytes_of(const benchmark::State& state) {
  return static_cast<int>(state.range(0));
}

// The page is fetched before the loop, which keeps generating or reading it out of the time.
void page_job(benchmark::State& state) {
  const std::string& page = utf8_page(megabytes_of(state));
  sms::TextArray numbers;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sms::bench::decode_and_extract(page, numbers));
  }
  state.counters["pieces"] = static_cast<double>(numbers.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

// The result is created and destroyed inside the loop, so its memory handling is timed too.
void url_decode_with_conversion(benchmark::State& state) {
  const std::string& page = utf8_page(megabytes_of(state));
  for (auto _ : state) {
    sms::Text decoded = sms::url_decode(page, true);
    benchmark::DoNotOptimize(decoded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

// The rate counts decoded bytes, fewer than in page_job: the nine bytes of %E6%9F%A5 become two.
// The two rates are therefore not per the same byte.
void extract_all_numbers(benchmark::State& state) {
  const sms::Text& page = decoded_page(megabytes_of(state));
  sms::TextArray numbers;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sms::extract_all_between(page, "+86 ", "</h3>", numbers));
  }
  state.counters["pieces"] = static_cast<double>(numbers.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

// On a generated page the tag stands only in the last line, in lower case, so the search has to
// cross nearly the whole page.
void find_text_ignoring_case(benchmark::State& state) {
  const sms::Text& page = decoded_page(megabytes_of(state));
  for (auto _ : state) {
    benchmark::DoNotOptimize(sms::find_text(page, "</BODY>", 1, true));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

// The same page served in GBK (its escapes left as they are): read as the
// code page it is in, escapes decoded as its bytes.
void gbk_page_reading(benchmark::State& state) {
  static std::map<int, std::string> pages;
  std::string& page = pages[megabytes_of(state)];
  if (page.empty()) {
    page = sms::utf8_to_ansi(utf8_page(megabytes_of(state)));
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(sms::gbk_to_ansi(page, true));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

BENCHMARK(page_job)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(gbk_page_reading)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(url_decode_with_conversion)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(extract_all_numbers)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(find_text_ignoring_case)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Initialize takes its own flags out of argv, so what the loop below sees is either --pages or
  // an error.
  benchmark::Initialize(&argc, argv);
  constexpr std::string_view kPagesFlag = "--pages=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.substr(0, kPagesFlag.size()) != kPagesFlag) {
      std::fprintf(stderr, "usage: text_bench [--pages=DIR] [benchmark flags]\n");
      return 2;
    }
    // The last --pages wins, and one with no folder after it means generated pages.
    pages_folder = argument.substr(kPagesFlag.size());
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
