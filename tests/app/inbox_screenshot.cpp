// inbox-screenshot: opens the window on in-process sample sites, fetches the
// numbers of interface 1, opens "查看全部短信" on the first one from the
// list's context menu, places the dialog beside the window and saves a
// picture of the whole screen once its messages are in.
//
//   inbox-screenshot OUTPUT.png

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "app/inbox_dialog.h"
#include "app/main_window.h"
#include "app/number_list.h"
#include "sample_sites/sample_sites.h"
#include "screenshot_support.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: inbox-screenshot OUTPUT.png\n");
    return 2;
  }
  sms::SampleSites sites;
  sites.start();
  sms::MainWindow window(sms::screenshot::urls_of(sites));
  window.move(40, 60);
  if (!sms::screenshot::show_with_numbers(window, "inbox-screenshot")) {
    return 1;
  }
  // A right-click on the first row and the menu's action, as a person does.
  sms::NumberList& list = *window.超级列表框1;
  const QPoint row = list.visualItemRect(list.topLevelItem(0)).center();
  QTimer::singleShot(300, [] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      menu->setActiveAction(menu->actions().front());
      QTest::keyClick(menu, Qt::Key_Return);
    }
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, row, list.viewport()->mapToGlobal(row));
  QApplication::sendEvent(list.viewport(), &event);

  sms::InboxDialog* dialog = nullptr;
  if (!QTest::qWaitFor(
          [&] {
            dialog = window.findChild<sms::InboxDialog*>();
            return dialog != nullptr && !dialog->loading() && dialog->短信表格->rowCount() > 0;
          },
          15000)) {
    std::fprintf(stderr, "inbox-screenshot: the dialog showed no messages\n");
    return 1;
  }
  dialog->move(window.frameGeometry().right() + 20, window.y());
  dialog->短信表格->setCurrentCell(0, 1);
  QTest::qWait(500);
  if (!QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "inbox-screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
