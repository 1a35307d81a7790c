// 按钮2: the number fetch of the checked interface, against the sample sites.

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/number_list.h"
#include "support/forwarding_proxy.h"
#include "support/page_server.h"
#include "text/codepage.h"
#include "window_test_support.h"

namespace sms::test {
namespace {

using namespace literals;

const Text kFetchLine = "正在获取手机号码，请勿重复点击。\r\n"_gbk;

QRadioButton* radio_button(MainWindow& window, int interface_number) {
  QRadioButton* const buttons[] = {window.单选框1, window.单选框2, window.单选框3, window.单选框4};
  return buttons[interface_number - 1];
}

class NumberFetchTest : public WindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(NumberFetchTest, CheckedInterfaceFillsTheListAndLogsOneLine) {
  const int interface_number = GetParam();
  const std::vector<NumberRow> expected = expected_rows(interface_number);
  ASSERT_FALSE(expected.empty());

  window().insert_row(0, "stale");
  QTest::mouseClick(radio_button(window(), interface_number), Qt::LeftButton);
  ASSERT_TRUE(window().is_checked(interface_number));
  const Text log_before = window().log_text();

  QTest::mouseClick(window().按钮2, Qt::LeftButton);
  // The click logs its line and empties the list before any row can arrive.
  EXPECT_EQ(window().log_text(), log_before + kFetchLine);
  EXPECT_EQ(window().超级列表框1->topLevelItemCount(), 0);

  ASSERT_TRUE(wait_until_settled(window()));
  EXPECT_EQ(list_rows(window()), expected);
  EXPECT_EQ(window().log_text(), log_before + kFetchLine);
}

INSTANTIATE_TEST_SUITE_P(Interfaces, NumberFetchTest, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& row) {
                           return "Interface" + std::to_string(row.param);
                         });

using NumberFetchClicksTest = WindowTest;

TEST_F(NumberFetchClicksTest, ASecondClickWhileTheFirstRunWaitsShowsOneListNotTwo) {
  const std::vector<NumberRow> expected = expected_rows(1);
  ASSERT_FALSE(expected.empty());
  const Text log_before = window().log_text();
  sites().set_response_delay(1, std::chrono::milliseconds(300));

  QTest::mouseClick(window().按钮2, Qt::LeftButton);
  QTest::mouseClick(window().按钮2, Qt::LeftButton);
  EXPECT_EQ(window().log_text(), log_before + kFetchLine + kFetchLine);

  // Both runs have brought their rows.
  ASSERT_TRUE(wait_until_settled(window()));
  EXPECT_EQ(list_rows(window()), expected);
}

// Rows go in at the top, as if inserted one by one from the last number to
// the first: a row put into the list while the run waited stays below them.
TEST_F(NumberFetchClicksTest, RowsArriveAtTheTopInPageOrder) {
  const std::vector<NumberRow> expected = expected_rows(3);
  ASSERT_FALSE(expected.empty());
  sites().set_response_delay(3, std::chrono::milliseconds(500));
  QTest::mouseClick(window().单选框3, Qt::LeftButton);
  QTest::mouseClick(window().按钮2, Qt::LeftButton);
  const int index = window().insert_row(0, "mine");
  window().set_cell_text(index, 2, "13800000000");

  ASSERT_TRUE(wait_until([&] { return list_rows(window()).size() == expected.size() + 1; }));
  std::vector<NumberRow> rows = expected;
  rows.push_back(NumberRow{"mine", "", "13800000000"});
  EXPECT_EQ(list_rows(window()), rows);
}

// A list of thousands goes in a slice at a time and ends up whole and in
// order; a fetch in the middle of it starts the list afresh.
TEST_F(NumberFetchClicksTest, ALongListArrivesWholeAndInOrder) {
  constexpr int kNumbers = 9000;
  std::string page;
  for (int i = 1; i <= kNumbers; ++i) {
    page += "<h3>+86 " + std::to_string(13000000000LL + i) + "</h3>";
  }
  PageServer site;
  site.set_page("/", page);
  SiteUrls urls = this->urls();
  urls.base[0] = site.base_url();
  std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>(urls);
  window->show();

  QTest::mouseClick(window->按钮2, Qt::LeftButton);
  ASSERT_TRUE(wait_until([&] { return window->超级列表框1->topLevelItemCount() > 0; }));
  ASSERT_TRUE(wait_until_settled(*window));
  const std::vector<NumberRow> rows = list_rows(*window);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kNumbers));
  for (int i = 1; i <= kNumbers; ++i) {
    ASSERT_EQ(rows[static_cast<std::size_t>(i - 1)],
              (NumberRow{std::to_string(i), "+86", std::to_string(13000000000LL + i)}));
  }

  // Clicked again while the rows are still going in: one list, not two.
  QTest::mouseClick(window->按钮2, Qt::LeftButton);
  ASSERT_TRUE(wait_until([&] { return window->rows_waiting() > 0; }));
  QTest::mouseClick(window->按钮2, Qt::LeftButton);
  ASSERT_TRUE(wait_until_settled(*window));
  EXPECT_EQ(list_rows(*window), rows);
}

// A proxy that wants credentials is said in the log in the one line every
// front gives, saying where the credentials go.
TEST_F(NumberFetchClicksTest, AProxyWantingCredentialsIsOneLineInTheLog) {
  ForwardingProxy proxy("user", "s3cret");
  const auto through_proxy = open_window(proxy.url());
  const Text log_before = through_proxy->log_text();

  QTest::mouseClick(through_proxy->按钮2, Qt::LeftButton);
  ASSERT_TRUE(wait_until_settled(*through_proxy));
  const Text line =
      "接口1：代理服务器要求身份验证（HTTP 407），未能获取号码。请把用户名和密码写进环境变量 "
      "https_proxy（或 http_proxy、all_proxy）的代理地址：http://user:password@host:port"
      "（设置文件中若有代理请删去）。\r\n"_gbk;
  EXPECT_EQ(through_proxy->log_text(), log_before + kFetchLine + line)
      << ansi_to_utf8(through_proxy->log_text());
  EXPECT_EQ(through_proxy->超级列表框1->topLevelItemCount(), 0);
  EXPECT_EQ(proxy.received().size(), 1u);
}

TEST_F(NumberFetchClicksTest, NoCheckedInterfaceStillLogsAndClears) {
  // The automatic radio buttons never get there by clicks.
  window().单选框1->setAutoExclusive(false);
  window().单选框1->setChecked(false);
  window().单选框1->setAutoExclusive(true);
  ASSERT_FALSE(window().is_checked(1));
  window().insert_row(0, "stale");
  const Text log_before = window().log_text();

  QTest::mouseClick(window().按钮2, Qt::LeftButton);
  EXPECT_EQ(window().log_text(), log_before + kFetchLine);
  EXPECT_EQ(window().超级列表框1->topLevelItemCount(), 0);
  EXPECT_EQ(window().running_runs(), 0);
}

}  // namespace
}  // namespace sms::test
