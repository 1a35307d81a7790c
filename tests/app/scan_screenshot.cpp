// scan-screenshot: opens the window on in-process sample sites that list
// many varied numbers, fetches the numbers of interface 1, picks
// "检查这些号码" from the list's context menu, sorts the rows by
// "最近短信" with a click on its header, scrolls the list to its two new
// columns and saves a picture of the whole screen once every row is filled.
//
//   scan-screenshot OUTPUT.png

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "app/main_window.h"
#include "app/number_list.h"
#include "sample_sites/sample_sites.h"
#include "screenshot_support.h"

namespace {

bool every_row_filled(const sms::NumberList& list) {
  for (int row = 0; row < list.topLevelItemCount(); ++row) {
    if (list.topLevelItem(row)->text(sms::NumberList::kAgeColumn) == QStringLiteral("…")) {
      return false;
    }
  }
  return list.topLevelItemCount() > 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: scan-screenshot OUTPUT.png\n");
    return 2;
  }
  sms::SampleSitesOptions options;
  options.numbers = 40;
  options.message_interval = std::chrono::seconds(0);
  sms::SampleSites sites(options);
  sites.start();
  sms::MainWindow window(sms::screenshot::urls_of(sites));
  window.move(40, 60);
  if (!sms::screenshot::show_with_numbers(window, "scan-screenshot")) {
    return 1;
  }
  sms::NumberList& list = *window.超级列表框1;
  if (!QTest::qWaitFor([&] { return list.topLevelItemCount() == 40; }, 15000)) {
    std::fprintf(stderr, "scan-screenshot: the list did not fill\n");
    return 1;
  }

  // A right-click on the first row and the menu's "检查这些号码".
  const QPoint row = list.visualItemRect(list.topLevelItem(0)).center();
  QTimer::singleShot(300, [] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("检查这些号码")) {
          menu->setActiveAction(action);
        }
      }
      QTest::keyClick(menu, Qt::Key_Return);
    }
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, row, list.viewport()->mapToGlobal(row));
  QApplication::sendEvent(list.viewport(), &event);
  if (!QTest::qWaitFor([&] { return every_row_filled(list) && !window.scanning(); }, 15000)) {
    std::fprintf(stderr, "scan-screenshot: the scan did not fill the list\n");
    return 1;
  }

  // Scrolled to the new columns, sorted by the first of them with a click.
  list.horizontalScrollBar()->setValue(list.horizontalScrollBar()->maximum());
  QHeaderView& header = *list.header();
  const QPoint age(header.sectionViewportPosition(sms::NumberList::kAgeColumn) + 20,
                   header.height() / 2);
  QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, age);
  list.setCurrentItem(list.topLevelItem(0));
  QTest::qWait(500);
  if (!QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "scan-screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
