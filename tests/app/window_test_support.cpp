#include "window_test_support.h"

#include <QTest>
#include <QTreeWidget>
#include <ostream>
#include <thread>

#include "app/number_list.h"
#include "text/codepage.h"

namespace sms {

void PrintTo(const ListRow& row, std::ostream* out) {
  *out << "{" << ansi_to_utf8(row.sequence) << " | " << ansi_to_utf8(row.country) << " | "
       << ansi_to_utf8(row.number) << "}";
}

}  // namespace sms

namespace sms::test {

bool wait_until(const std::function<bool()>& predicate, int budget_ms) {
  return QTest::qWaitFor(predicate, budget_ms);
}

SiteUrls urls_of(const SampleSites& sites) {
  return SiteUrls{{sites.base_url(1), sites.base_url(2), sites.base_url(3), sites.base_url(4)}};
}

void RecordingControls::append_log(const Text& text) {
  std::lock_guard lock(mutex_);
  log_ += text;
}

Text RecordingControls::phone_number() {
  std::lock_guard lock(mutex_);
  return phone_number_;
}

void RecordingControls::insert_row(int position, const ListRow& row) {
  std::lock_guard lock(mutex_);
  const auto size = static_cast<int>(rows_.size());
  const int index = position < 0 || position > size ? size : position;
  rows_.insert(rows_.begin() + index, row);
}

Text RecordingControls::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

std::vector<ListRow> RecordingControls::rows() const {
  std::lock_guard lock(mutex_);
  return rows_;
}

RunResult run_directly(Scraper scraper, const SiteUrls& urls, const Text& phone_number) {
  RecordingControls controls(phone_number);
  // Off the window's thread, where the text layer's message pump would run
  // the window's events in the middle of the run.
  std::thread run([&] { scraper(SiteContext{urls, controls}); });
  run.join();
  return RunResult{controls.log(), controls.rows()};
}

std::vector<ListRow> list_rows(const MainWindow& window) {
  std::vector<ListRow> rows;
  const int count = window.超级列表框1->topLevelItemCount();
  for (int row = 0; row < count; ++row) {
    rows.push_back(
        ListRow{window.cell_text(row, 0), window.cell_text(row, 1), window.cell_text(row, 2)});
  }
  return rows;
}

QPoint row_centre(const MainWindow& window, int row) {
  const NumberList& list = *window.超级列表框1;
  return list.visualItemRect(list.topLevelItem(row)).center();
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

std::unique_ptr<MainWindow> WindowTest::open_window() const {
  auto window = std::make_unique<MainWindow>(urls());
  window->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  return window;
}

std::vector<ListRow> WindowTest::expected_rows(int interface_number) const {
  return run_directly(number_scraper(interface_number), urls()).rows;
}

}  // namespace sms::test
