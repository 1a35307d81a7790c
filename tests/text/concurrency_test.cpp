// The message pump hook belongs to one thread; the converters may run on many
// threads at once.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "hex.h"
#include "text/base64.h"
#include "text/codepage.h"
#include "text/extract.h"
#include "text/message_pump.h"
#include "text/reference.h"

namespace sms {
namespace {

using namespace sms::literals;

// Shared by the tests and atomic, since a hook that ran on a worker would change it from there.
std::atomic<int> pump_calls{0};
void count_pump_call() {
  ++pump_calls;
}

// Removes the hook again whatever the test does.
class MessagePump : public ::testing::Test {
 protected:
  void SetUp() override {
    pump_calls = 0;
    set_message_pump_hook(&count_pump_call);
  }
  void TearDown() override { set_message_pump_hook(nullptr); }
};

// The two closed pieces pump three times each, 2 * 3 = 6, though the final argument drops abc from
// the result.
TEST_F(MessagePump, ExtractAllBetweenPumpsThreeTimesPerPiece) {
  TextArray result;
  extract_all_between("[ab][abc][x", "[", "]", result, false, 3);
  EXPECT_EQ(result, (TextArray{"ab"}));
  EXPECT_EQ(pump_calls, 6) << "filtered pieces pump too; the unclosed one does not";

  pump_calls = 0;
  extract_all_between("ab]cd]", "", "]", result);
  EXPECT_EQ(pump_calls, 3) << "the one piece of an empty left marker";
}

// TWFu, TWFu and TQ are three groups; text that is empty once blanks are removed has none.
TEST_F(MessagePump, Base64DecodePumpsOncePerGroup) {
  base64_decode("TWFuTWFuTQ");
  EXPECT_EQ(pump_calls, 3);
  pump_calls = 0;
  base64_decode(" \r\n");
  EXPECT_EQ(pump_calls, 0);
}

// The fixture sets the hook on the test's thread. The worker reaches the pump directly, through
// the extraction and through the decoder, and none of these may count.
TEST_F(MessagePump, OtherThreadsDoNotRunTheHook) {
  std::thread worker([] {
    message_pump();
    TextArray result;
    extract_all_between("[a][b]", "[", "]", result);
    base64_decode("TWFu");
  });
  worker.join();
  EXPECT_EQ(pump_calls, 0);

  // Shows that the 0 above does not come from a lost hook.
  message_pump();
  EXPECT_EQ(pump_calls, 1);
  set_message_pump_hook(nullptr);
  message_pump();
  EXPECT_EQ(pump_calls, 1) << "a removed hook no longer runs";
}

TEST_F(MessagePump, AWorkerCanHaveItsOwnHook) {
  // -1 tells a worker that stored nothing from one that counted 0.
  std::atomic<int> worker_calls_seen{-1};
  std::thread worker([&] {
    // Static, so the hook lambda can use it without a capture and stays convertible to a function
    // pointer.
    static std::atomic<int> worker_calls{0};
    set_message_pump_hook([] { ++worker_calls; });
    message_pump();
    message_pump();
    worker_calls_seen = worker_calls.load();
  });
  worker.join();
  EXPECT_EQ(worker_calls_seen, 2);
  EXPECT_EQ(pump_calls, 0);
}

TEST(Converters, RunOnManyThreadsAtOnce) {
  const Text page = "%E5%8F%B7%E7%A0%81%EF%BC%9A+86%20138%E2%82%AC";
  // Computed on one thread and checked against written-out bytes first, so the workers compare
  // with a known value.
  const Text expected = url_decode(page, true);
  ASSERT_EQ(testing::hex(expected), "BA C5 C2 EB A3 BA 2B 38 36 20 31 33 38 80");
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        if (url_decode(page, true) != expected || ansi_to_utf16(expected) != u"号码：+86 138€" ||
            utf16_to_ansi(u"号码：") != "号码："_gbk) {
          ++mismatches;
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(mismatches, 0);
}

// Threads that all convert every character of the plane at the same moment
// (the table's and, for what it lacks, ICU's converters of each thread) each
// get the whole conversion.
TEST(Converters, ConvertThePlaneWhileManyThreadsDo) {
  std::string utf8;  // every code point of the plane past ASCII
  for (unsigned code_point = 0x80; code_point <= 0xFFFF; ++code_point) {
    // Surrogates have no UTF-8 form. The rest is encoded by hand: 20AC gives E0 | 2 = E2, 80 | 2 =
    // 82, 80 | 2C = AC.
    if (code_point >= 0xD800 && code_point <= 0xDFFF) {
      continue;
    }
    if (code_point < 0x800) {
      utf8 += static_cast<char>(0xC0 | code_point >> 6);
    } else {
      utf8 += static_cast<char>(0xE0 | code_point >> 12);
      utf8 += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    }
    utf8 += static_cast<char>(0x80 | (code_point & 0x3F));
  }
  const Text expected = reference::utf8_to_ansi(utf8);
  // Must equal the number of threads started below: they spin until all have counted down, so that
  // the conversions start together, and with a larger value they would spin forever.
  std::atomic<int> waiting{4};
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      --waiting;
      while (waiting.load() > 0) {
      }
      if (utf8_to_ansi(utf8) != expected) {
        ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace sms
