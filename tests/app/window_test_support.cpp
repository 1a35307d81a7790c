#include "window_test_support.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <ostream>
#include <thread>

#include "app/number_list.h"
#include "sites/run_report.h"
#include "sites/site_runs.h"
#include "text/codepage.h"

namespace sms {

void PrintTo(const NumberRow& row, std::ostream* out) {
  *out << "{" << ansi_to_utf8(row.sequence) << " | " << ansi_to_utf8(row.country) << " | "
       << ansi_to_utf8(row.number) << "}";
}

}  // namespace sms

namespace sms::test {

bool wait_until(const std::function<bool()>& predicate, int budget_ms) {
  return QTest::qWaitFor(predicate, budget_ms);
}

void take_one_turn() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

bool wait_until_settled(const MainWindow& window, int budget_ms) {
  // A run hands its result over before it counts as ended, so once none is
  // going every result is already posted to the window's thread.
  if (!wait_until([&] { return window.running_runs() == 0; }, budget_ms)) {
    return false;
  }
  take_one_turn();
  return wait_until([&] { return window.rows_waiting() == 0; }, budget_ms);
}

SiteUrls urls_of(const SampleSites& sites) {
  return SiteUrls{{sites.base_url(1), sites.base_url(2), sites.base_url(3), sites.base_url(4)}};
}

namespace {

// Off the window's thread, where the text layer's message pump would run the
// window's events in the middle of the run.
template <typename Run>
auto on_a_thread_of_its_own(Run run) {
  decltype(run()) result;
  std::thread thread([&] { result = run(); });
  thread.join();
  return result;
}

}  // namespace

std::vector<NumberRow> rows_of_run(int interface_number, const SiteUrls& urls) {
  return on_a_thread_of_its_own([&] { return fetch_numbers(interface_number, urls).rows; });
}

Text log_of_message_run(int interface_number, const SiteUrls& urls, const Text& phone_number) {
  return on_a_thread_of_its_own([&] {
    const MessageRunResult result = fetch_message(interface_number, urls, phone_number);
    return result.message ? message_entry(phone_number, *result.message) : failure_line(result);
  });
}

std::vector<NumberRow> list_rows(const MainWindow& window) {
  std::vector<NumberRow> rows;
  const int count = window.超级列表框1->topLevelItemCount();
  for (int row = 0; row < count; ++row) {
    rows.push_back(
        NumberRow{window.cell_text(row, 0), window.cell_text(row, 1), window.cell_text(row, 2)});
  }
  return rows;
}

QPoint row_centre(const MainWindow& window, int row) {
  // The middle of the part of the row in view: the rows may be wider than
  // the list.
  const NumberList& list = *window.超级列表框1;
  return list.visualItemRect(list.topLevelItem(row)).intersected(list.viewport()->rect()).center();
}

void WindowTest::SetUp() {
  SampleSitesOptions options;
  options.message_interval = std::chrono::milliseconds(0);  // messages stay as they are
  sites_ = std::make_unique<SampleSites>(options);
  sites_->start();
  window_ = open_window();
}

void WindowTest::TearDown() {
  window_.reset();
  sites_.reset();
}

std::unique_ptr<MainWindow> WindowTest::open_window(const std::string& proxy) const {
  auto window = std::make_unique<MainWindow>(urls(), Settings{.proxy = proxy});
  window->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  return window;
}

std::vector<NumberRow> WindowTest::expected_rows(int interface_number) const {
  return rows_of_run(interface_number, urls());
}

bool pick_from_context_menu(QWidget* viewport, const QPoint& position, const QString& text) {
  bool enabled = false;
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) {
      return;
    }
    shown = true;
    for (QAction* action : menu->actions()) {
      if (action->text() == text) {
        enabled = action->isEnabled();
        if (enabled) {
          QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
          return;
        }
      }
    }
    menu->close();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, position, viewport->mapToGlobal(position));
  QApplication::sendEvent(viewport, &event);
  EXPECT_TRUE(shown) << "no menu came up";
  return enabled;
}

}  // namespace sms::test
