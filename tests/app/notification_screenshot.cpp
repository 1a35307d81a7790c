// notification-screenshot: opens the window on in-process sample sites whose
// numbers receive a new message every few seconds, polls the first number of
// interface 1 until the desktop's notification service shows a fresh code,
// and saves a picture of the whole screen: the window and the notification
// beside it. Run it on a display with a notification service (see
// scripts/notification-screenshot.sh).
//
//   notification-screenshot OUTPUT.png

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <chrono>
#include <cstdio>

#include "app/main_window.h"
#include "app/number_list.h"
#include "sample_sites/sample_sites.h"
#include "screenshot_support.h"

namespace {

// How many notifications the service shows, as its own tool tells.
int notifications_shown() {
  QProcess count;
  count.start(QStringLiteral("dunstctl"), {QStringLiteral("count"), QStringLiteral("displayed")});
  if (!count.waitForFinished(5000)) {
    return 0;
  }
  return count.readAllStandardOutput().trimmed().toInt();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: notification-screenshot OUTPUT.png\n");
    return 2;
  }

  sms::SampleSitesOptions options;
  options.message_interval = std::chrono::seconds(8);
  sms::SampleSites sites(options);
  sites.start();
  sms::MainWindow window(sms::screenshot::urls_of(sites));
  if (!sms::screenshot::show_with_numbers(window, "notification-screenshot")) {
    return 1;
  }
  sms::NumberList& list = *window.超级列表框1;
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                    list.visualItemRect(list.topLevelItem(0)).center());
  QTest::mouseClick(window.按钮1, Qt::LeftButton);  // polling on

  // New messages come every 8 s; a few are notices without a code.
  if (!QTest::qWaitFor([] { return notifications_shown() > 0; }, 120000)) {
    std::fprintf(stderr, "notification-screenshot: no notification was shown\n");
    return 1;
  }
  QTest::mouseClick(window.按钮1, Qt::LeftButton);  // polling off
  QTest::qWait(500);                                // the notification fully drawn

  if (!QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "notification-screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
