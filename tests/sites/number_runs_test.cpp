// Number runs over loopback: the requests they send and the rows of what
// comes back. What a page yields is the parsers' business (number_parsers_test).

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "sites/site_runs.h"
#include "support/gathering.h"
#include "support/loopback_sockets.h"
#include "support/page_server.h"
#include "support/recording_server.h"
#include "support/site_test_support.h"

namespace sms::test {
namespace {

std::string index_page(int page) {
  return "<ul><li>+86 " + std::to_string(17000000000LL + page * 10 + 1) + "</li><li>+86 " +
         std::to_string(17000000000LL + page * 10 + 2) + "</li></ul>";
}

TEST(NumberRuns, RequestTheDocumentedPaths) {
  for (int interface_number : {1, 2, 3}) {
    PageServer server;
    fetch_numbers(interface_number, urls_at(server.base_url()));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u) << "interface " << interface_number;
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/");
  }
  // Interface 4 asks for its ten index pages at once, each once.
  PageServer server;
  fetch_numbers(4, urls_at(server.base_url()));
  std::multiset<std::string> targets;
  for (const auto& request : server.requests()) {
    targets.insert(request.target);
  }
  EXPECT_EQ(targets, (std::multiset<std::string>{"/index/1", "/index/2", "/index/3", "/index/4",
                                                 "/index/5", "/index/6", "/index/7", "/index/8",
                                                 "/index/9", "/index/10"}));
}

TEST(NumberRuns, GiveTheRowsOfThePageThatCame) {
  PageServer server;
  server.set_page("/", "<h3>+86 17000000001</h3><h3>+86 17000000002</h3>");
  const NumberRunResult result = fetch_numbers(1, urls_at(server.base_url()));
  EXPECT_TRUE(result.site_answered());
  EXPECT_EQ(result.interface_number, 1);
  EXPECT_EQ(result.page_count, 1);
  EXPECT_EQ(result.rows, (std::vector<NumberRow>{row_of("1", "+86", "17000000001"),
                                                 row_of("2", "+86", "17000000002")}));
}

// A 404 page is an answer: it holds no number, and the rows of the other nine
// pages are numbered without a gap.
TEST(NumberRuns, Interface4JoinsTheIndexPagesThatAnswered) {
  PageServer server;
  for (int page = 1; page <= 10; ++page) {
    if (page != 6) {
      server.set_page("/index/" + std::to_string(page), index_page(page));
    }
  }
  const NumberRunResult result = fetch_numbers(4, urls_at(server.base_url()));
  EXPECT_TRUE(result.site_answered());
  EXPECT_EQ(result.page_count, 10);
  std::vector<NumberRow> expected;
  for (int page = 1; page <= 10; ++page) {
    for (int i = 1; i <= 2 && page != 6; ++i) {
      expected.push_back(row_of(std::to_string(expected.size() + 1), " +86",
                                std::to_string(17000000000LL + page * 10 + i)));
    }
  }
  EXPECT_EQ(result.rows, expected);
}

// Interface 4's ten pages go over one set of connections: six at once at
// most, the last four on connections the first six leave, and the rows as
// they always were.
TEST(NumberRuns, Interface4KeepsToSixConnectionsAndReusesThem) {
  Gathering gathering(6, 10);
  RecordingServer server([&gathering](const RecordedRequest& request) {
    gathering.hold();
    const std::string path = request_path(request.head);
    const int page = std::stoi(path.substr(path.rfind('/') + 1));
    return http_reply(200, index_page(page), {"Content-Type: text/html; charset=utf-8"});
  });
  const NumberRunResult result = fetch_numbers(4, urls_at(server.url("")));
  EXPECT_TRUE(result.site_answered());
  std::vector<NumberRow> expected;
  for (int page = 1; page <= 10; ++page) {
    for (int i = 1; i <= 2; ++i) {
      expected.push_back(row_of(std::to_string(expected.size() + 1), " +86",
                                std::to_string(17000000000LL + page * 10 + i)));
    }
  }
  EXPECT_EQ(result.rows, expected);
  EXPECT_EQ(server.requests().size(), 10U);
  EXPECT_EQ(gathering.most_in_flight(), 6);
  EXPECT_EQ(server.connections_accepted(), 6);
}

TEST(NumberRuns, OnlyInterfacesOneToFourExist) {
  const SiteUrls urls = urls_at("http://127.0.0.1:9");
  for (int interface_number : {0, 5}) {
    EXPECT_THROW(fetch_numbers(interface_number, urls), std::out_of_range);
    EXPECT_THROW(fetch_message(interface_number, urls, "1"), std::out_of_range);
  }
}

}  // namespace
}  // namespace sms::test
