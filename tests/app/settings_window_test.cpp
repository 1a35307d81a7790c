// The window as the program opens it, with a settings file: the sites it
// names are the ones the window asks, and a bad file is said in one line of
// the log while everything else stays as it is.

#include <QPushButton>
#include <QTest>

#include "app/window_start.h"
#include "support/page_server.h"
#include "support/temporary_folder.h"
#include "text/codepage.h"
#include "window_test_support.h"

namespace sms::test {
namespace {

using namespace literals;

const Text kStartUpLog =
    "软件使用说明：\r\n"
    "选择接口，点击获取手机号码，等手机号码加载完成，点击你要获取短信的手机号码，"
    "会自动加入到手机号码框里，再点击获取短信即可。\r\n"
    "软件问题请加2群反馈：246813579\r\n"_gbk;

TEST(SettingsWindow, ASettingsFilePointsTheWindowAtItsSites) {
  PageServer site;
  site.set_page("/", "<h3>+86 13900000001</h3><h3>+86 13900000002</h3>");
  TemporaryFolder folder;
  const auto file =
      folder.write("sms-receiver.conf", "[sites]\ninterface1 = \"" + site.base_url() + "\"\n");

  const std::unique_ptr<MainWindow> window = open_main_window(file, folder.path() / "sites");
  window->show();
  EXPECT_EQ(window->log_text(), kStartUpLog) << "a good file changes nothing people see";
  QTest::mouseClick(window->按钮2, Qt::LeftButton);
  ASSERT_TRUE(wait_until([&] { return list_rows(*window).size() == 2; }));
  EXPECT_EQ(list_rows(*window),
            (std::vector<NumberRow>{{"1", "+86", "13900000001"}, {"2", "+86", "13900000002"}}));
  ASSERT_EQ(site.requests().size(), 1u);
}

TEST(SettingsWindow, ABadFileIsOneLineOfTheLogAndTheBuildsSitesStay) {
  TemporaryFolder folder;
  const auto file =
      folder.write("sms-receiver.conf", "[sites]\ninterface1 = \"ftp://example.org\"\n");

  const std::unique_ptr<MainWindow> window = open_main_window(file, folder.path() / "sites");
  const Text log = window->log_text();
  ASSERT_EQ(log.rfind(kStartUpLog, 0), 0u);
  const std::string line = ansi_to_utf8(log.substr(kStartUpLog.size()));
  EXPECT_EQ(line.rfind("设置文件 " + file.string() + " 第2行：", 0), 0u) << line;
  EXPECT_EQ(line.find("\r\n"), line.size() - 2) << "one line";
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("【岚汐】免费验证码接收 V1.0"));
}

TEST(SettingsWindow, NoFileMeansTheBuildsSitesAndNothingSaid) {
  TemporaryFolder folder;
  const std::unique_ptr<MainWindow> window =
      open_main_window(folder.path() / "missing.conf", folder.path() / "sites");
  EXPECT_EQ(window->log_text(), kStartUpLog);
}

}  // namespace
}  // namespace sms::test
