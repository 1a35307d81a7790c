// The window on sites described in the user's files: a radio button picks
// the site of its slot, a definition that cannot be used is one line of the
// log at start, and the first run against sample sites that are not running
// says where sites come from, once.

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/number_list.h"
#include "app/window_start.h"
#include "support/fifth_site.h"
#include "support/loopback_sockets.h"
#include "support/temporary_folder.h"
#include "text/codepage.h"
#include "window_test_support.h"

namespace sms::test {
namespace {

using namespace literals;

const std::string kStartUpLog =
    "软件使用说明：\r\n"
    "选择接口，点击获取手机号码，等手机号码加载完成，点击你要获取短信的手机号码，"
    "会自动加入到手机号码框里，再点击获取短信即可。\r\n"
    "软件问题请加2群反馈：246813579\r\n";

std::string log_utf8(const MainWindow& window) {
  return ansi_to_utf8(window.log_text());
}

// The lines of the log after the start-up text.
std::vector<std::string> lines_after_start(const MainWindow& window) {
  std::string log = log_utf8(window);
  EXPECT_EQ(log.rfind(kStartUpLog, 0), 0u) << log;
  log.erase(0, kStartUpLog.size());
  std::vector<std::string> lines;
  for (std::size_t end = log.find("\r\n"); end != std::string::npos; end = log.find("\r\n")) {
    lines.push_back(log.substr(0, end));
    log.erase(0, end + 2);
  }
  return lines;
}

SiteUrls dead_loopback_urls(const RefusingPort& refusing) {
  const std::string dead = refusing.url("");
  return SiteUrls{{dead, dead, dead, dead}};
}

// The fifth site, in slot 2 by a user's interface2.toml: the radio button
// lists its numbers, a click on a row picks one, and polling logs its message.
TEST(SiteDefinitionsWindow, ARadioButtonPicksTheSiteOfItsSlot) {
  FifthSite site;
  TemporaryFolder folder;
  folder.write("sites/interface2.toml", site.definition());
  const std::unique_ptr<MainWindow> window =
      open_main_window(folder.path() / "absent.conf", folder.path() / "sites");
  window->show();
  EXPECT_EQ(log_utf8(*window), kStartUpLog) << "a good definition changes nothing people see";

  QTest::mouseClick(window->单选框2, Qt::LeftButton);
  QTest::mouseClick(window->按钮2, Qt::LeftButton);
  std::vector<NumberRow> expected;
  for (const std::string& number : FifthSite::numbers()) {
    expected.push_back({std::to_string(expected.size() + 1), "中国"_gbk, number});
  }
  ASSERT_TRUE(wait_until([&] { return list_rows(*window).size() == expected.size(); }));
  EXPECT_EQ(list_rows(*window), expected);

  QTest::mouseClick(window->超级列表框1->viewport(), Qt::LeftButton, {}, row_centre(*window, 1));
  EXPECT_EQ(window->read_text(), "17100000002");
  QTest::mouseClick(window->按钮1, Qt::LeftButton);
  const std::string entry = "手机号码：\r\n17100000002\r\n信息来源：\r\n" + FifthSite::sender() +
                            "\r\n信息内容：\r\n" + FifthSite::content() + "\r\n信息时间：\r\n" +
                            FifthSite::time() + "\r\n----------------\r\n\r\n";
  ASSERT_TRUE(wait_until([&] { return log_utf8(*window).find(entry) != std::string::npos; },
                         kTickBudgetMs + kNetworkBudgetMs));
  QTest::mouseClick(window->按钮1, Qt::LeftButton);
  EXPECT_EQ(site.server().requests().back().target, FifthSite::message_target("17100000002"));
}

TEST(SiteDefinitionsWindow, EachUnusableDefinitionIsOneLineAtStart) {
  TemporaryFolder folder;
  folder.write("sites.conf", "[sites]\ninterface1 = \"ftp://example.org\"\n");
  folder.write("sites/interface1.toml", "name = \"mine\"\n[numbers\n");
  folder.write("sites/other.toml", "name = \"other\"\nbase_url = \"http://a.example\"\n");
  const std::unique_ptr<MainWindow> window =
      open_main_window(folder.path() / "sites.conf", folder.path() / "sites");
  const std::string sites = (folder.path() / "sites").string();
  const std::vector<std::string> lines = lines_after_start(*window);
  ASSERT_EQ(lines.size(), 3u) << log_utf8(*window);
  EXPECT_EQ(lines[0].rfind("设置文件 " + (folder.path() / "sites.conf").string() + " 第2行：", 0),
            0u);
  EXPECT_EQ(lines[1].rfind("站点定义 " + sites + "/interface1.toml 第2行：不是有效的 TOML：", 0),
            0u)
      << lines[1];
  EXPECT_NE(lines[1].find("这个文件未载入，接口1仍使用内置定义。"), std::string::npos) << lines[1];
  EXPECT_EQ(
      lines[2],
      "站点定义 " + sites +
          "/other.toml：缺少 numbers：[numbers] 一节：列出号码的网页，以及号码在网页中的位置。"
          "这个站点未载入。");
}

// Nothing listens at the build's loopback addresses: the failure line every
// time, the hint once, after the first.
TEST(SiteDefinitionsWindow, TheSampleSitesHintIsSaidOnce) {
  TemporaryFolder folder;
  const RefusingPort refusing;
  const std::unique_ptr<MainWindow> window = open_main_window(
      folder.path() / "sms-receiver.conf", folder.path() / "sites", dead_loopback_urls(refusing));
  window->show();
  const std::string failure = "接口1：网站没有响应（连接失败），未能获取号码。";
  const std::string hint =
      "提示：示例网站没有运行（可用 sample-sites 启动）。要使用其他网站，"
      "请在设置文件 " +
      (folder.path() / "sms-receiver.conf").string() + " 中设置网址，或在文件夹 " +
      (folder.path() / "sites").string() + " 中添加站点定义。";
  const std::string asking = "正在获取手机号码，请勿重复点击。";
  QTest::mouseClick(window->按钮2, Qt::LeftButton);
  ASSERT_TRUE(wait_until([&] { return lines_after_start(*window).size() == 3; }));
  QTest::mouseClick(window->按钮2, Qt::LeftButton);
  ASSERT_TRUE(wait_until([&] { return lines_after_start(*window).size() == 5; }));
  EXPECT_EQ(lines_after_start(*window),
            (std::vector<std::string>{asking, failure, hint, asking, failure}));
}

// A base URL of the settings file's own is not the sample sites: no hint.
TEST(SiteDefinitionsWindow, NoHintForAnAddressThePersonChose) {
  TemporaryFolder folder;
  const RefusingPort refusing;
  const SiteUrls dead = dead_loopback_urls(refusing);
  const auto settings =
      folder.write("sms-receiver.conf", "[sites]\ninterface1 = \"" + dead.of(1) + "\"\n");
  const std::unique_ptr<MainWindow> window =
      open_main_window(settings, folder.path() / "sites", dead);
  QTest::mouseClick(window->按钮2, Qt::LeftButton);
  ASSERT_TRUE(wait_until([&] { return lines_after_start(*window).size() == 2; }));
  EXPECT_EQ(lines_after_start(*window)[1], "接口1：网站没有响应（连接失败），未能获取号码。");
}

}  // namespace
}  // namespace sms::test
