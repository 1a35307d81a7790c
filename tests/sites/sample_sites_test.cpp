// The site runs end to end against the sample sites.

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sample_sites/sample_sites.h"
#include "sites/built_in_sites.h"
#include "sites/number_scan.h"
#include "sites/site_runs.h"
#include "support/listen_backlog.h"
#include "support/sample_page_reader.h"
#include "support/site_test_support.h"

namespace sms::test {
namespace {

SiteUrls urls_of(const SampleSites& sites) {
  return SiteUrls{{sites.base_url(1), sites.base_url(2), sites.base_url(3), sites.base_url(4)}};
}

class SampleSitesRuns : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SampleSitesOptions options;
    options.message_interval = std::chrono::hours(1);  // nothing new during a test
    sites_ = new SampleSites(options);
    sites_->start();
  }
  static void TearDownTestSuite() {
    delete sites_;
    sites_ = nullptr;
  }
  static SampleSites* sites_;
};

SampleSites* SampleSitesRuns::sites_ = nullptr;

TEST_F(SampleSitesRuns, EveryInterfaceListsItsNumbersInPageOrder) {
  const SiteUrls urls = urls_of(*sites_);
  const std::vector<std::size_t> expected_counts{24, 16, 20, 60};
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    SCOPED_TRACE("interface " + std::to_string(interface_number));
    const std::vector<std::string> numbers = published_numbers(*sites_, interface_number);
    ASSERT_EQ(numbers.size(), expected_counts[static_cast<std::size_t>(interface_number - 1)]);
    EXPECT_EQ(std::set<std::string>(numbers.begin(), numbers.end()).size(), numbers.size());

    const NumberRunResult result = fetch_numbers(interface_number, urls);
    EXPECT_TRUE(result.site_answered());
    EXPECT_EQ(failure_line(result), "");
    const auto& rows = result.rows;
    ASSERT_EQ(rows.size(), numbers.size());
    const std::string country = interface_number >= 3 ? " +86" : "+86";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i], row_of(std::to_string(i + 1), country, numbers[i])) << "row " << i;
    }
  }
}

// A client may open many connections at once (interface 4's pages, a
// browser): the sites queue them all instead of dropping those past a small
// backlog, which the client would only try again a second later.
TEST_F(SampleSitesRuns, QueueABurstOfConnectionsInsteadOfDroppingThem) {
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    const std::optional<int> backlog = listen_backlog(sites_->port(interface_number));
    ASSERT_TRUE(backlog.has_value()) << "interface " << interface_number;
    EXPECT_GE(*backlog, 128) << "interface " << interface_number;
  }
}

TEST(SampleSitesBacklog, CanBeAsSmallAsASmallSitesForComparisons) {
  SampleSitesOptions options;
  options.listen_backlog = 5;
  SampleSites sites(options);
  sites.start();
  EXPECT_EQ(listen_backlog(sites.port(4)), 5);
}

TEST_F(SampleSitesRuns, EveryInterfaceLogsTheFirstMessageOfANumber) {
  const SiteUrls urls = urls_of(*sites_);
  const std::regex time_shape(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    for (std::size_t pick : {0u, 7u}) {
      const std::string number = published_numbers(*sites_, interface_number).at(pick);
      SCOPED_TRACE("interface " + std::to_string(interface_number) + " number " + number);
      const FirstMessage expected = published_first_message(*sites_, interface_number, number);
      ASSERT_FALSE(expected.content.empty());
      // A whole sample message: it opens with its sender's name. (Not every
      // one holds a code, nor a code of digits alone.)
      EXPECT_TRUE(expected.content.starts_with("【")) << expected.content;
      EXPECT_TRUE(std::regex_match(expected.time, time_shape)) << expected.time;

      const MessageRunResult result = fetch_message(interface_number, urls, number);
      EXPECT_TRUE(result.site_answered());
      EXPECT_EQ(logged_utf8(result, number),
                entry_utf8(number, expected.source, expected.content, expected.time));
    }
  }
}

TEST_F(SampleSitesRuns, UnknownNumberGivesAnEntryWithEmptyFields) {
  const SiteUrls urls = urls_of(*sites_);
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    const MessageRunResult result = fetch_message(interface_number, urls, "10000000000");
    EXPECT_TRUE(result.site_answered());
    EXPECT_EQ(logged_utf8(result, "10000000000"), entry_utf8("10000000000", "", "", ""));
  }
}

TEST(SampleSites, NewMessagesWithNewCodesAppearOverTime) {
  SampleSitesOptions options;
  options.message_interval = std::chrono::milliseconds(200);
  SampleSites sites(options);
  sites.start();
  const SiteUrls urls = urls_of(sites);
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    SCOPED_TRACE("interface " + std::to_string(interface_number));
    const std::string number = published_numbers(sites, interface_number).front();
    auto fetch = [&] { return logged_utf8(fetch_message(interface_number, urls, number), number); };
    const std::string first = fetch();
    std::string later = first;
    // A generous budget: a new message is due every 200 ms.
    for (int attempt = 0; attempt < 100 && later == first; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      later = fetch();
    }
    EXPECT_NE(later, first);
    const auto time_of = [](const std::string& entry) {
      const auto at = entry.find("信息时间：\r\n");
      return entry.substr(at, 40);
    };
    EXPECT_GE(time_of(later), time_of(first));
  }
}

// sample-sites --numbers N: N numbers a site, interface 4's over its ten
// pages, as varied as a scan finds them in the wild, every time on their
// pages in a form the program reads.
TEST(SampleSites, ManyVariedNumbersForAScan) {
  constexpr int kNumbers = 45;
  SampleSitesOptions options;
  options.message_interval = std::chrono::hours(1);
  options.numbers = kNumbers;
  options.seed = 20261218;  // the same numbers, kinds and forms at every run
  SampleSites sites(options);
  sites.start();
  const SiteUrls urls = urls_of(sites);
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    SCOPED_TRACE(interface_number);
    const NumberRunResult list = fetch_numbers(interface_number, urls);
    ASSERT_TRUE(list.site_answered());
    ASSERT_EQ(list.rows.size(), static_cast<std::size_t>(kNumbers));

    class Ages : public ScanListener {
     public:
      void page_read(NumberScan scan) override { scans.push_back(std::move(scan)); }
      std::vector<NumberScan> scans;
    } ages;
    scan_numbers({built_in_definition(interface_number), urls.of(interface_number)}, list.rows, {},
                 {}, ages);
    ASSERT_EQ(ages.scans.size(), list.rows.size());
    int fresh = 0;
    int quiet = 0;
    int empty = 0;
    for (const NumberScan& scan : ages.scans) {
      ASSERT_TRUE(scan.answered());
      if (scan.messages == 0) {
        ++empty;
        continue;
      }
      ASSERT_TRUE(scan.age) << "a time that does not read: " << utf8(scan.newest_time);
      (*scan.age < std::chrono::hours(1) ? fresh : quiet) += 1;
    }
    EXPECT_GT(fresh, 0);
    EXPECT_GT(quiet, 0);
    EXPECT_GT(empty, 0);
  }
  // Interface 4's ten pages hold four or five numbers each.
  std::size_t listed = 0;
  for (int page = 1; page <= 10; ++page) {
    SiteDefinition one_page = built_in_definition(4);
    one_page.numbers.pages = {"/index/" + std::to_string(page)};
    const std::size_t rows = fetch_numbers(SiteTarget{one_page, urls.of(4)}).rows.size();
    EXPECT_TRUE(rows == 4 || rows == 5) << "page " << page << ": " << rows;
    listed += rows;
  }
  EXPECT_EQ(listed, static_cast<std::size_t>(kNumbers));
}

TEST(SampleSites, PortsAndBaseUrls) {
  SampleSites sites;
  EXPECT_EQ(sites.port(1), 0);
  sites.start();
  std::set<int> ports;
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    EXPECT_GT(sites.port(interface_number), 0);
    ports.insert(sites.port(interface_number));
    EXPECT_EQ(sites.base_url(interface_number),
              "http://127.0.0.1:" + std::to_string(sites.port(interface_number)));
  }
  EXPECT_EQ(ports.size(), 4u);
  EXPECT_THROW(sites.port(5), std::out_of_range);
  sites.stop();
  sites.stop();  // a second stop is harmless
}

TEST(SampleSites, ABusyPortIsReported) {
  SampleSites first;
  first.start();
  SampleSitesOptions options;
  options.ports = {0, first.port(2), 0, 0};
  SampleSites second(options);
  EXPECT_THROW(second.start(), std::runtime_error);
}

}  // namespace
}  // namespace sms::test
