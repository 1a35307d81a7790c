// Throughput of what every downloaded page goes through: percent decoding with
// the UTF-8 to code page 936 conversion, then cutting every number out of it.
// The pages are generated to look like the number lists of the sites: HTML
// with Chinese UTF-8 text, percent-escaped links and "+86 ...</h3>" blocks.

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "text/codepage.h"
#include "text/extract.h"
#include "text/primitives.h"

namespace {

constexpr std::size_t kMegabyte = 1024 * 1024;

// One number's block as a site serves it (UTF-8, escapes in the link).
std::string number_block(long long number) {
  const std::string digits = std::to_string(number);
  std::string block;
  block += "<div class=\"number-boxes-item\">\n";
  block += "  <div class=\"country\">中国 China · 在线接收短信</div>\n";
  block += "  <h3>+86 ";
  block += digits;
  block += "</h3>\n";
  block += "  <p>最近更新：3分钟前 | 今日收到 128 条验证码，免费使用，请勿用于违法用途。</p>\n";
  block += "  <a href=\"/receive-sms/%2B86";
  block += digits;
  block += "?from=%E9%A6%96%E9%A1%B5&amp;lang=zh%2Dcn\">";
  block += "%E6%9F%A5%E7%9C%8B%E7%9F%AD%E4%BF%A1</a>\n";
  block += "</div>\n";
  return block;
}

const std::string& utf8_page(std::size_t size) {
  static std::map<std::size_t, std::string> pages;
  std::string& page = pages[size];
  if (page.empty()) {
    page.reserve(size + 1024);
    page += "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">";
    page += "<title>免费接收短信验证码 - 中国手机号码</title></head><body>\n";
    for (long long number = 13800000000LL; page.size() < size; ++number) {
      page += number_block(number);
    }
    page += "</body></html>\n";
  }
  return page;
}

const sms::Text& decoded_page(std::size_t size) {
  static std::map<std::size_t, sms::Text> pages;
  sms::Text& page = pages[size];
  if (page.empty()) {
    page = sms::url_decode(utf8_page(size), true);
  }
  return page;
}

void url_decode_with_conversion(benchmark::State& state) {
  const std::string& page = utf8_page(static_cast<std::size_t>(state.range(0)) * kMegabyte);
  for (auto _ : state) {
    sms::Text decoded = sms::url_decode(page, true);
    benchmark::DoNotOptimize(decoded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void extract_all_numbers(benchmark::State& state) {
  const sms::Text& page = decoded_page(static_cast<std::size_t>(state.range(0)) * kMegabyte);
  sms::TextArray numbers;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sms::extract_all_between(page, "+86 ", "</h3>", numbers));
  }
  state.counters["pieces"] = static_cast<double>(numbers.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void find_text_ignoring_case(benchmark::State& state) {
  const sms::Text& page = decoded_page(static_cast<std::size_t>(state.range(0)) * kMegabyte);
  for (auto _ : state) {
    benchmark::DoNotOptimize(sms::find_text(page, "</BODY>", 1, true));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

BENCHMARK(url_decode_with_conversion)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(extract_all_numbers)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(find_text_ignoring_case)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
