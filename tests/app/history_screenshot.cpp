// history-screenshot: opens the window on in-process sample sites with a
// history of its own (in a temporary XDG_DATA_HOME), polls two numbers of
// interface 1 and one of interface 3 so that their pages are kept, opens
// "历史" with Ctrl+H, searches it for "验证码" as a person types, places the
// dialog beside the window and saves a picture of the whole screen.
//
//   history-screenshot OUTPUT.png

#include <stdlib.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <cstdio>

#include "app/history_dialog.h"
#include "app/main_window.h"
#include "app/number_list.h"
#include "sample_sites/sample_sites.h"
#include "screenshot_support.h"
#include "support/temporary_folder.h"
#include "text/codepage.h"

namespace {

// Polls the list's row until the log holds its entry, then stops.
bool poll_row(sms::MainWindow& window, int row) {
  const QPoint centre =
      window.超级列表框1->visualItemRect(window.超级列表框1->topLevelItem(row)).center();
  QTest::mouseClick(window.超级列表框1->viewport(), Qt::LeftButton, {}, centre);
  const std::string number = sms::ansi_to_utf8(window.read_text());
  QTest::mouseClick(window.按钮1, Qt::LeftButton);
  window.set_period(200);
  const bool shown = QTest::qWaitFor(
      [&] {
        const std::string log = sms::ansi_to_utf8(window.log_text());
        return log.find(number + "\r\n信息来源") != std::string::npos;
      },
      15000);
  QTest::mouseClick(window.按钮1, Qt::LeftButton);
  QTest::qWait(300);
  return shown;
}

}  // namespace

int main(int argc, char** argv) {
  const sms::test::TemporaryFolder data_home;
  ::setenv("XDG_DATA_HOME", data_home.path().c_str(), 1);
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: history-screenshot OUTPUT.png\n");
    return 2;
  }
  sms::SampleSites sites;
  sites.start();
  sms::MainWindow window(sms::screenshot::urls_of(sites));
  window.move(40, 60);
  window.单选框3->setChecked(true);
  if (!sms::screenshot::show_with_numbers(window, "history-screenshot") || !poll_row(window, 1)) {
    return 1;
  }
  window.单选框1->setChecked(true);
  if (!sms::screenshot::show_with_numbers(window, "history-screenshot") || !poll_row(window, 0) ||
      !poll_row(window, 2)) {
    std::fprintf(stderr, "history-screenshot: polling showed no message\n");
    return 1;
  }

  // Ctrl+H reaches the window that has the keyboard.
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window)) {
    std::fprintf(stderr, "history-screenshot: the window never became active\n");
  }
  QTest::keyClick(&window, Qt::Key_H, Qt::ControlModifier);
  sms::HistoryDialog* dialog = nullptr;
  const bool opened = QTest::qWaitFor(
      [&] {
        dialog = window.findChild<sms::HistoryDialog*>();
        return dialog != nullptr && !dialog->searching();
      },
      15000);
  if (!opened) {
    std::fprintf(stderr, "history-screenshot: no history dialog\n");
    return 1;
  }
  dialog->move(window.frameGeometry().right() + 20, window.y());
  dialog->历史搜索框->setFocus();
  // As an input method puts the characters in (QTest types ASCII alone).
  dialog->历史搜索框->insert(QStringLiteral("验证码"));
  QTest::keyClick(dialog->历史搜索框, Qt::Key_Return);
  if (!QTest::qWaitFor([&] { return !dialog->searching() && dialog->历史表格->rowCount() > 0; },
                       15000)) {
    std::fprintf(stderr, "history-screenshot: the search found nothing\n");
    return 1;
  }
  dialog->历史表格->setCurrentCell(0, 3);
  QTest::qWait(500);
  if (!QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "history-screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
