// window-screenshot: opens the window on in-process sample sites, fetches the
// numbers of interface 1, picks the first one and polls it (moving on to the
// next number while the messages hold no code) until a message with its code
// marked has arrived, saves the window's own picture and keeps the window up
// for a while so a screenshot of the whole screen can be taken.
//
//   window-screenshot OUTPUT.png [SECONDS_TO_STAY]

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <cstdio>
#include <cstdlib>

#include "app/log_box.h"
#include "app/main_window.h"
#include "app/number_list.h"
#include "sample_sites/sample_sites.h"
#include "screenshot_support.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: window-screenshot OUTPUT.png [SECONDS_TO_STAY]\n");
    return 2;
  }
  const int stay_seconds = argc > 2 ? std::atoi(argv[2]) : 0;

  sms::SampleSites sites;
  sites.start();
  sms::MainWindow window(sms::screenshot::urls_of(sites));
  if (!sms::screenshot::show_with_numbers(window, "window-screenshot")) {
    return 1;
  }
  sms::NumberList& list = *window.超级列表框1;
  QTest::qWait(300);

  QTest::mouseClick(window.按钮1, Qt::LeftButton);  // polling on
  bool marked = false;
  for (int row = 0; row < list.topLevelItemCount() && row < 8 && !marked; ++row) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.topLevelItem(row)).center());
    const QString log_before = window.日志框->toPlainText();
    if (!QTest::qWaitFor([&] { return window.日志框->toPlainText().size() > log_before.size(); },
                         15000)) {
      std::fprintf(stderr, "window-screenshot: no message arrived\n");
      return 1;
    }
    for (QTextBlock block = window.日志框->document()->firstBlock(); block.isValid();
         block = block.next()) {
      for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
        marked = marked || fragment.fragment().charFormat().fontWeight() == QFont::Bold;
      }
    }
  }
  QTest::mouseClick(window.按钮1, Qt::LeftButton);  // polling off
  QTest::qWait(300);

  if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "window-screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  QTest::qWait(stay_seconds * 1000);
  return 0;
}
