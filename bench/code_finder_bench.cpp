// The code finder on one message as the runs deliver it, and on contents far
// longer than any message (a page cut badly), which must stay linear.

#include <benchmark/benchmark.h>

#include <string>

#include "codes/verification_code.h"
#include "text/codepage.h"

namespace {

using namespace sms::literals;

const sms::Text& message() {
  static const sms::Text text =
      "【晴天银行】您尾号4417的储蓄卡正在进行快捷支付，金额128.00元，验证码390245，5分钟内有效。"_gbk;
  return text;
}

// Messages without a code, so the finder has to look at all of it.
sms::Text long_content(std::size_t size) {
  const sms::Text notice =
      "【速达快递】您的快递已到达驿站，运单号SD1234567890，请于05月03日前取件。验证码已发送至您尾号5678的手机。Your code was sent to +86 138 1234 5678. "_gbk;
  sms::Text text;
  while (text.size() < size) {
    text += notice;
  }
  return text;
}

void BM_OneMessage(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(sms::find_verification_code(message()));
  }
}
BENCHMARK(BM_OneMessage);

void BM_LongContent(benchmark::State& state) {
  const sms::Text text = long_content(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(sms::find_verification_code(text));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LongContent)->Arg(4 * 1024)->Arg(64 * 1024)->Arg(1024 * 1024);

}  // namespace

BENCHMARK_MAIN();
