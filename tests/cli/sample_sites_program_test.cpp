// The sample-sites program as the run command starts it.

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <string>

#include "support/child_process.h"
#include "support/loopback_sockets.h"

namespace sms::test {
namespace {

using namespace std::chrono_literals;

// The sample-sites program is started as a child, its addresses are read from what it prints, and
// it has to stay up until a signal ends it with status 0. Each test waits for "serving" before it
// reads the output or connects, because the addresses are complete only then. sms-fetch serves as
// the client that proves a printed address is really answered.
const std::string kProgram = SAMPLE_SITES_PATH;
const std::string kFetch = SMS_FETCH_PATH;

TEST(SampleSitesProgram, ServesUntilTerminatedAndSaysWhere) {
  // Port 0 lets the system choose a free port for each interface, so the test cannot collide with
  // other programs; the real ports are known only from the output.
  ChildProcess sites(kProgram, {"--ports", "0,0,0,0", "--interval-seconds", "1"});
  ASSERT_TRUE(sites.wait_for_output("serving", 60s)) << sites.err();
  const std::regex listening(R"(interface (\d): (http://127\.0\.0\.1:(\d+))\n)");
  std::vector<std::string> urls;
  for (std::sregex_iterator it(sites.out().begin(), sites.out().end(), listening), end; it != end;
       ++it) {
    // The lines must come in the order 1 to 4, since urls is indexed by that order: urls[2] is
    // interface 3.
    EXPECT_EQ((*it)[1].str(), std::to_string(urls.size() + 1));
    EXPECT_NE((*it)[3].str(), "0");
    urls.push_back((*it)[2].str());
  }
  ASSERT_EQ(urls.size(), 4u) << sites.out();

  const auto numbers = run_child(kFetch, {"numbers", "-i", "3", "--base-url", urls[2]});
  EXPECT_EQ(numbers.status, 0) << numbers.err;
  EXPECT_EQ(numbers.out.rfind("1\t +86\t", 0), 0u) << numbers.out;

  sites.send_signal(SIGTERM);
  EXPECT_EQ(sites.wait(60s), 0) << sites.err();
  EXPECT_NE(sites.out().find("stopped"), std::string::npos);
}

TEST(SampleSitesProgram, PortBaseGivesFourConsecutivePorts) {
  // A base whose four ports are free now (the refusing port is let go at once,
  // and nothing is bound to ports that refused a moment ago).
  const int base = RefusingPort().port();
  // Ports base to base + 3 are needed; the highest base let through, 65531, ends at 65534.
  if (base > 65531) {
    GTEST_SKIP() << "no room above port " << base;
  }
  // Interface n listens on the port base plus n, so one less is passed: with a base of 40000 the
  // option is 39999 and the interfaces get 40000 to 40003.
  ChildProcess sites(kProgram, {"--port-base", std::to_string(base - 1)});
  // The three ports above base were never tested for being free. If one is in use, the program has
  // to say so, and that counts as a pass.
  if (!sites.wait_for_output("serving", 60s)) {
    // One of the three neighbouring ports was taken meanwhile.
    EXPECT_NE(sites.err().find("cannot listen"), std::string::npos) << sites.err();
    return;
  }
  for (int n = 1; n <= 4; ++n) {
    EXPECT_NE(sites.out().find("interface " + std::to_string(n) +
                               ": http://127.0.0.1:" + std::to_string(base - 1 + n)),
              std::string::npos)
        << sites.out();
  }
  sites.send_signal(SIGINT);
  EXPECT_EQ(sites.wait(60s), 0);
}

TEST(SampleSitesProgram, RejectsBadOptions) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--ports", "1,2,3"},
                                               {"--ports", "1,2,3,x"},
                                               {"--port-base", "70000"},
                                               {"--interval-seconds", "-1"},
                                               {"--numbers", "0"},
                                               {"--numbers", "many"},
                                               {"--bogus", "1"},
                                               {"--host"}}) {
    const auto result = run_child(kProgram, args);
    EXPECT_EQ(result.status, 2) << args.front();
    EXPECT_EQ(result.err.rfind("sample-sites: ", 0), 0u) << result.err;
  }
  const auto help = run_child(kProgram, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--port-base"), std::string::npos);
  EXPECT_NE(help.out.find("--numbers N"), std::string::npos);
}

}  // namespace
}  // namespace sms::test
