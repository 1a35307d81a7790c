#pragma once

// A shown window on the sample sites, and ways to drive and inspect it.

#include <gtest/gtest.h>

#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/log_box.h"
#include "app/main_window.h"
#include "sample_sites/sample_sites.h"
#include "sites/results.h"
#include "sites/site_urls.h"

namespace sms {

// Failure messages show the cells as UTF-8.
void PrintTo(const NumberRow& row, std::ostream* out);

}  // namespace sms

namespace sms::test {

// Generous budget for anything that travels over loopback.
inline constexpr int kNetworkBudgetMs = 15000;
// A polling tick is due 4000 ms after the click; allow for a loaded machine.
inline constexpr int kTickBudgetMs = 8000;

// Handles events until predicate holds; false when the budget ran out.
bool wait_until(const std::function<bool()>& predicate, int budget_ms = kNetworkBudgetMs);

// One turn of the event loop on the window's thread: everything posted to it
// so far (results handed over by runs, queued calls) is handled.
void take_one_turn();

// Waits until the window has no run going, takes one turn so that whatever
// the runs handed over is shown, then waits until no rows wait to go into
// the list. Afterwards nothing more arrives unless something starts a run
// (a click, a polling tick). False when the budget ran out.
bool wait_until_settled(const MainWindow& window, int budget_ms = kNetworkBudgetMs);

SiteUrls urls_of(const SampleSites& sites);

// What the window should show for a run of its own: the rows of the
// interface's list, and the log text of a message run for a number (the
// entry, or the line that says the site did not answer). The runs go on a
// thread of their own, as the window's do.
std::vector<NumberRow> rows_of_run(int interface_number, const SiteUrls& urls);
Text log_of_message_run(int interface_number, const SiteUrls& urls, const Text& phone_number);

// The window's number list, row by row.
std::vector<NumberRow> list_rows(const MainWindow& window);

// The centre of a row of the number list, in viewport coordinates.
QPoint row_centre(const MainWindow& window, int row);

// Opens the context menu at position of a viewport as a right-click does,
// and picks the action of that text if it is enabled. Returns whether the
// menu offered it enabled.
bool pick_from_context_menu(QWidget* viewport, const QPoint& position, const QString& text);

// Sample sites whose messages stay the same while a test runs, and a shown
// window on them.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new shown window on the sample sites (the fixture's is made by SetUp),
  // through the proxy when one is given (as the settings file gives it).
  std::unique_ptr<MainWindow> open_window(const std::string& proxy = "") const;

  MainWindow& window() { return *window_; }
  SampleSites& sites() { return *sites_; }
  SiteUrls urls() const { return urls_of(*sites_); }

  // The numbers interface n lists, as the window shows them.
  std::vector<NumberRow> expected_rows(int interface_number) const;

  std::unique_ptr<SampleSites> sites_;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace sms::test
