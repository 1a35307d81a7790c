// The window's polling of sites as they are in the wild: a session handed
// out by a start page, kept for the window's life; a site that asks to be
// asked later, whose wait the ticks honour (measured by the site) and the
// log says once.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "sites/built_in_sites.h"
#include "sites/definition_loader.h"
#include "support/wild_sites.h"
#include "text/codepage.h"
#include "window_test_support.h"

namespace sms::test {
namespace {

using namespace std::chrono_literals;

// A window whose interface 1 is the site, as a user's interface1.toml puts
// it there; polling ticks every period_ms, sooner than the real 4 s.
std::unique_ptr<MainWindow> window_on(const WildSite& site, int period_ms) {
  WindowSites sites;
  for (int slot = 1; slot <= kInterfaceCount; ++slot) {
    sites.interfaces[static_cast<std::size_t>(slot - 1)] =
        ChosenSite{{built_in_definition(slot), "http://127.0.0.1:9"}, BaseUrlSource::build};
  }
  LoadedDefinition loaded = parse_definition("interface1", site.definition(), "interface1.toml");
  EXPECT_TRUE(loaded.definition) << describe(*loaded.error);
  sites.interfaces[0] =
      ChosenSite{{*loaded.definition, site.base_url()}, BaseUrlSource::definition};
  auto window = std::make_unique<MainWindow>(std::move(sites), Settings{});
  window->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  window->write_text("17000000001");
  QTest::mouseClick(window->按钮1, Qt::LeftButton);
  window->set_period(period_ms);
  return window;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

const std::string kEntry = "手机号码：\r\n17000000001\r\n信息来源：\r\n" + WildMessage::sender() +
                           "\r\n信息内容：\r\n" + WildMessage::content() + "\r\n信息时间：\r\n" +
                           WildMessage::time() + "\r\n----------------\r\n\r\n";

TEST(WildSitesWindow, TheSessionIsKeptForTheWindowsLife) {
  SessionSite site;
  const std::unique_ptr<MainWindow> window = window_on(site, 300);
  ASSERT_TRUE(wait_until([&] { return count_of(ansi_to_utf8(window->log_text()), kEntry) >= 4; }));
  QTest::mouseClick(window->按钮1, Qt::LeftButton);
  ASSERT_TRUE(wait_until_settled(*window));
  EXPECT_EQ(site.cookies_given(), 1);
  EXPECT_EQ(site.requests_of("/login").size(), 1u);
  for (const WildRequest& request : site.requests_of("/info/8617000000001.html")) {
    EXPECT_EQ(request.cookie, "sid=s1; seen=1");
  }
  EXPECT_EQ(count_of(ansi_to_utf8(window->log_text()), "请先访问首页"), 0u);
}

// The site answers 429 with Retry-After: 3 while the window ticks every
// 300 ms: no tick asks it again before the 3 s are over, the log says the
// wait once, and then the message comes as before.
TEST(WildSitesWindow, TicksWaitAsLongAsTheSiteAsksAndTheLogSaysItOnce) {
  SlowDownSite site("3");
  const std::unique_ptr<MainWindow> window = window_on(site, 300);
  const std::string line = "接口1：网站要求稍后再试（HTTP 429），3 秒后再获取。\r\n";
  ASSERT_TRUE(wait_until(
      [&] { return ansi_to_utf8(window->log_text()).find(line + kEntry) != std::string::npos; },
      kNetworkBudgetMs));
  QTest::mouseClick(window->按钮1, Qt::LeftButton);
  ASSERT_TRUE(wait_until_settled(*window));
  const std::string log = ansi_to_utf8(window->log_text());
  EXPECT_EQ(count_of(log, "网站要求稍后再试"), 1u) << log;
  const std::vector<WildRequest> requests = site.requests_of("/info/8617000000001.html");
  ASSERT_GE(requests.size(), 2u);
  EXPECT_GE(requests[1].at - requests[0].at, 3s);
  // Polling went on at its own pace after the wait.
  EXPECT_EQ(count_of(log, kEntry), requests.size() - 1);
}

}  // namespace
}  // namespace sms::test
