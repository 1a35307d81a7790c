// The handlers of 按钮2, 超级列表框1, 按钮1 and 时钟1, and the worker runs they
// start.

#include "app/main_window.h"
#include "app/window_channel.h"
#include "app/worker_runs.h"
#include "text/codepage.h"

namespace sms {

using namespace literals;

void MainWindow::on_number_fetch_clicked() {
  append_text("正在获取手机号码，请勿重复点击。\r\n"_gbk);
  // Rows of a run started before this click no longer belong in the list.
  ++list_generation_;
  clear_rows();
  if (const int interface_number = checked_interface(); interface_number != 0) {
    start_run(number_scraper(interface_number));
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
    write_caption("停止获取"_gbk);
    set_period(kPollingPeriodMs);
  } else {
    write_caption("获取信息"_gbk);
    set_period(0);
  }
}

void MainWindow::on_polling_tick() {
  if (read_text().empty()) {
    append_text("请填写号码！\r\n"_gbk);
    return;
  }
  if (const int interface_number = checked_interface(); interface_number != 0) {
    start_run(message_scraper(interface_number));
  }
}

int MainWindow::checked_interface() const {
  for (int interface_number = 1; interface_number <= kInterfaceCount; ++interface_number) {
    if (is_checked(interface_number)) {
      return interface_number;
    }
  }
  return 0;
}

void MainWindow::start_run(Scraper scraper) {
  if (scraper == nullptr || shut_down_) {
    return;
  }
  auto controls = std::make_shared<RunControls>(channel_, list_generation_);
  runs_->start([scraper, urls = urls_, controls] {
    try {
      scraper(SiteContext{urls, *controls});
    } catch (...) {
      // A run reports nothing; whatever it showed so far stays.
    }
  });
}

void MainWindow::show_run_log(const Text& text) {
  if (!shut_down_) {
    append_text(text);
  }
}

void MainWindow::show_run_row(int position, const ListRow& row, unsigned list_generation) {
  if (shut_down_ || list_generation != list_generation_) {
    return;
  }
  const int index = insert_row(position, row.sequence);
  set_cell_text(index, 1, row.country);
  set_cell_text(index, 2, row.number);
}

}  // namespace sms
