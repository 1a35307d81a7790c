// The handlers of 按钮2, 超级列表框1, 按钮1 and 时钟1, the worker runs they
// start, and the results that come back from them.

#include <QDebug>
#include <algorithm>
#include <exception>
#include <utility>

#include "app/main_window.h"
#include "app/number_list.h"
#include "app/run_inbox.h"
#include "app/worker_runs.h"
#include "qt_text.h"
#include "sites/new_messages.h"
#include "sites/run_report.h"
#include "sites/sample_sites_hint.h"
#include "sites/site_runs.h"
#include "text/codepage.h"
#include "text/primitives.h"

namespace sms {

using namespace literals;

namespace {

// Rows go into the list this many at a time, one slice per turn of the event
// loop, so a list of a hundred thousand numbers never holds the window still.
constexpr std::size_t kRowsPerSlice = 2000;

// Off the window's thread: the cells as the list shows them.
std::vector<ListRowTexts> list_row_texts(const std::vector<NumberRow>& rows) {
  std::vector<ListRowTexts> texts;
  texts.reserve(rows.size());
  for (const NumberRow& row : rows) {
    texts.push_back({to_qstring(row.sequence), to_qstring(row.country), to_qstring(row.number)});
  }
  return texts;
}

// A run that failed inside the program, not at the site: said on stderr for
// whoever debugs it, and in the log so the user is not left guessing.
Text run_error_line(int interface_number, RunKind kind, const std::exception& error) {
  qCritical("sms-receiver: a run of interface %d failed: %s", interface_number, error.what());
  return program_error_line(interface_number, kind);
}

}  // namespace

void MainWindow::on_number_fetch_clicked() {
  append_text("正在获取手机号码，请勿重复点击。\r\n"_gbk);
  // Rows of a run started before this click no longer belong in the list,
  // nor does a scan of the rows it had.
  ++list_generation_;
  drop_waiting_rows();
  clear_rows();
  超级列表框1->hide_scan_columns();
  if (const int interface_number = checked_interface(); interface_number != 0) {
    start_number_run(interface_number);
  }
}

void MainWindow::on_number_list_clicked() {
  const std::vector<int> rows = selected_rows();
  if (rows.empty()) {
    return;  // a click on empty space: the box keeps its number
  }
  write_text(cell_text(rows.front(), 2));
}

void MainWindow::on_polling_toggle_clicked() {
  if (read_caption() == "获取信息"_gbk) {
    fresh_messages_->restart();  // what the pages show now was already there
    said_records_cut_ = false;
    write_caption("停止获取"_gbk);
    set_period(kPollingPeriodMs);
  } else {
    write_caption("获取信息"_gbk);
    set_period(0);
  }
}

void MainWindow::on_polling_tick() {
  const Text phone_number = read_text();
  if (phone_number.empty()) {
    append_text("请填写号码！\r\n"_gbk);
    return;
  }
  if (const int interface_number = checked_interface(); interface_number != 0) {
    // A site that asked to be asked later is not polled till then; its line
    // said how long.
    if (slow_downs_.may_run(slot_site(interface_number).target)) {
      start_message_run(interface_number, phone_number);
    }
  }
}

const ChosenSite& MainWindow::slot_site(int interface_number) const {
  return sites_.interfaces.at(static_cast<std::size_t>(interface_number - 1));
}

int MainWindow::checked_interface() const {
  for (int interface_number = 1; interface_number <= kInterfaceCount; ++interface_number) {
    if (is_checked(interface_number)) {
      return interface_number;
    }
  }
  return 0;
}

void MainWindow::start_number_run(int interface_number) {
  if (shut_down_) {
    return;
  }
  // On the worker thread the run touches no widget and nothing of the
  // window's but the inbox, which outlives every run.
  runs_->start([this, inbox = inbox_, site = slot_site(interface_number), options = run_options(),
                interface_number, list_generation = list_generation_] {
    try {
      const NumberRunResult result = fetch_numbers(site.target, options);
      const bool wants_hint = !result.unanswered.empty() &&
                              sample_sites_hint_applies(site, result.unanswered.front().failure);
      // What the site's wait needs to know, without the rows.
      NumberRunResult pages;
      pages.unanswered = result.unanswered;
      pages.wait = result.wait;
      inbox->post([this, rows = list_row_texts(result.rows), lines = number_run_lines(result),
                   list_generation, wants_hint, interface_number, pages]() mutable {
        slow_downs_.note(slot_site(interface_number).target, pages);
        show_number_result(std::move(rows), lines, list_generation, wants_hint);
      });
    } catch (const std::exception& error) {
      inbox->post([this, line = run_error_line(interface_number, RunKind::numbers, error)] {
        append_text(line);
      });
    }
  });
}

void MainWindow::start_message_run(int interface_number, const Text& phone_number) {
  if (shut_down_) {
    return;
  }
  const MessagePoll poll{++message_polls_, interface_number, phone_number};
  runs_->start(
      [this, inbox = inbox_, site = slot_site(interface_number), options = run_options(), poll] {
        try {
          MessageRunResult result = fetch_message(site.target, poll.phone_number, options);
          const bool wants_hint = sample_sites_hint_applies(site, result.failure);
          inbox->post([this, poll, result = std::move(result), wants_hint] {
            show_message_result(poll, result, wants_hint);
          });
        } catch (const std::exception& error) {
          inbox->post(
              [this, poll, line = run_error_line(poll.interface_number, RunKind::message, error)] {
                if (take_turn(poll)) {
                  append_text(line);
                }
              });
        }
      });
}

void MainWindow::show_number_result(std::vector<ListRowTexts> rows, const std::vector<Text>& lines,
                                    unsigned list_generation, bool wants_hint) {
  for (const Text& line : lines) {
    append_text(line);
  }
  say_sample_sites_hint(wants_hint);
  if (list_generation != list_generation_) {
    return;
  }
  // The rows go in at the top of the list, above whatever it held, and read
  // 1..N from top to bottom, as if each row had been inserted at the top in
  // turn from the last to the first. They go in a slice at a time, each
  // below the one before: the rows already shown never move.
  drop_waiting_rows();
  waiting_rows_ = std::move(rows);
  insert_waiting_rows();
}

void MainWindow::insert_waiting_rows() {
  if (rows_inserted_ >= waiting_rows_.size()) {
    return;
  }
  const std::size_t slice = std::min(kRowsPerSlice, waiting_rows_.size() - rows_inserted_);
  insert_rows(static_cast<int>(rows_inserted_),
              std::span<const ListRowTexts>(waiting_rows_).subspan(rows_inserted_, slice));
  rows_inserted_ += slice;
  if (rows_inserted_ < waiting_rows_.size()) {
    QMetaObject::invokeMethod(this, &MainWindow::insert_waiting_rows, Qt::QueuedConnection);
  } else {
    drop_waiting_rows();
  }
}

bool MainWindow::take_turn(const MessagePoll& poll) {
  // Runs overlap and end in any order; the log follows the order of the
  // ticks, so a result older than the last one shown has been overtaken.
  if (poll.serial < last_poll_shown_) {
    return false;
  }
  last_poll_shown_ = poll.serial;
  return true;
}

void MainWindow::show_message_result(const MessagePoll& poll, const MessageRunResult& result,
                                     bool wants_hint) {
  // The site's wait holds whether or not this result is shown; a wait
  // already said is not said again.
  const bool to_say = slow_downs_.note(slot_site(poll.interface_number).target, result);
  // Kept whether or not the log shows it: an overtaken page was read all the same.
  keep_in_history(result, poll.phone_number);
  if (!take_turn(poll)) {
    return;
  }
  if (result.message) {
    append_message_entry(poll.phone_number, *result.message);
    if (result.records_cut && !said_records_cut_) {
      said_records_cut_ = true;
      append_text(cut_records_line(result));
    }
    deliver_fresh_codes(poll, result);
  } else if (to_say) {
    append_text(failure_line(result));
    say_sample_sites_hint(wants_hint);
  }
  if (const Text line = cookie_bound_line(result); !line.empty()) {
    append_text(line);
  }
}

RunOptions MainWindow::run_options() const {
  return RunOptions{.stop = stop_.get_token(), .proxy = settings_.proxy, .sessions = sessions_};
}

void MainWindow::say_sample_sites_hint(bool wants_hint) {
  if (wants_hint && !sample_sites_hint_said_ && !sites_.sample_sites_hint.empty()) {
    sample_sites_hint_said_ = true;
    append_text(sites_.sample_sites_hint);
  }
}

void MainWindow::drop_waiting_rows() {
  waiting_rows_.clear();
  rows_inserted_ = 0;
}

}  // namespace sms
