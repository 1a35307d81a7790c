// "检查这些号码": a scan of the numbers on 超级列表框1, its two columns filled
// as the pages arrive.

#include <QDebug>
#include <QTreeWidgetItem>
#include <exception>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "app/number_list.h"
#include "app/run_inbox.h"
#include "app/worker_runs.h"
#include "qt_text.h"
#include "sites/number_scan.h"
#include "sites/run_report.h"
#include "text/codepage.h"
#include "text/primitives.h"

namespace sms {

using namespace literals;

namespace {

// "刚刚", "45秒前", "3分钟前", "2小时前", "5天前".
Text age_cell(std::chrono::seconds age) {
  const RoundedAge rounded = rounded_age(age);
  if (rounded.count == 0) {
    return "刚刚"_gbk;
  }
  const Text units[] = {"秒前"_gbk, "分钟前"_gbk, "小时前"_gbk, "天前"_gbk};
  return concat_text(number_to_text(static_cast<double>(rounded.count)),
                     units[static_cast<int>(rounded.unit)]);
}

// The cells of a number, and what they sort by: its newest message's age,
// and the services that wrote to it. A page that brought none says why; one
// without messages, or whose times do not read, says so and sorts last.
void fill_cells(QTreeWidgetItem& row, const NumberScan& number) {
  QTreeWidgetItem fresh;  // cells with no sort value of their own
  Text age;
  if (!number.answered()) {
    age = failure_description(number.failure);
  } else if (number.messages == 0) {
    age = "无短信"_gbk;
  } else if (!number.age) {
    age = "未知"_gbk;
  } else {
    age = age_cell(*number.age);
    row.setData(NumberList::kAgeColumn, NumberList::kSortRole,
                QVariant::fromValue<qlonglong>(number.age->count()));
  }
  row.setText(NumberList::kAgeColumn, to_qstring(age));
  if (!number.newest_time.empty()) {
    row.setToolTip(NumberList::kAgeColumn,
                   to_qstring(concat_text("最近一条短信的时间："_gbk, number.newest_time)));
  }
  Text services;
  for (const Text& service : number.services) {
    services = services.empty() ? service : concat_text(services, "、"_gbk, service);
  }
  row.setText(NumberList::kServicesColumn, to_qstring(services));
  row.setToolTip(NumberList::kServicesColumn, to_qstring(services));
  if (!services.empty()) {
    row.setData(NumberList::kServicesColumn, NumberList::kSortRole, to_qstring(services));
  }
}

Text interface_label(int interface_number) {
  return concat_text("接口"_gbk, number_to_text(interface_number));
}

}  // namespace

bool MainWindow::scanning() const {
  return scanning_;
}

void MainWindow::end_scan() {
  scan_stop_.request_stop();
  ++scans_;  // what the ended scan still sends shows nowhere
  scanning_ = false;
  scanned_rows_.clear();
}

void MainWindow::scan_listed_numbers(int interface_number) {
  if (shut_down_ || interface_number < 1 || interface_number > kInterfaceCount) {
    return;
  }
  end_scan();
  std::vector<NumberRow> rows;
  const int count = 超级列表框1->topLevelItemCount();
  for (int row = 0; row < count; ++row) {
    QTreeWidgetItem* item = 超级列表框1->topLevelItem(row);
    const Text number = to_text(item->text(2));
    if (number.empty()) {
      continue;  // no page to ask for
    }
    rows.push_back({to_text(item->text(0)), to_text(item->text(1)), number});
    scanned_rows_.push_back(item);
  }
  if (rows.empty()) {
    return;
  }
  超级列表框1->show_scan_columns();
  for (QTreeWidgetItem* item : scanned_rows_) {
    for (const int column : {NumberList::kAgeColumn, NumberList::kServicesColumn}) {
      item->setText(column, QStringLiteral("…"));
      item->setData(column, NumberList::kSortRole, QVariant());
      item->setToolTip(column, QString());
    }
  }
  append_text(concat_text(interface_label(interface_number), "：正在检查列表中的 "_gbk,
                          number_to_text(static_cast<double>(rows.size())), " 个号码。\r\n"_gbk));
  scan_stop_ = std::stop_source();
  scanning_ = true;
  const unsigned scan = scans_;
  // A site that asked the polling to wait is not asked by a scan either
  // before then.
  const ScanSettings settings{.not_before =
                                  slow_downs_.resume_at(slot_site(interface_number).target)};
  // On the worker thread the scan touches nothing of the window's but the
  // inbox, which outlives every run; each page's news is handed over queued.
  runs_->start([this, inbox = inbox_, site = slot_site(interface_number).target,
                rows = std::move(rows), options = run_options(), scan_stop = scan_stop_.get_token(),
                scan, interface_number, settings]() mutable {
    std::stop_source either;
    const std::stop_callback on_window(options.stop, [&either] { either.request_stop(); });
    const std::stop_callback on_scan(scan_stop, [&either] { either.request_stop(); });
    options.stop = either.get_token();

    class Handing final : public ScanListener {
     public:
      Handing(MainWindow* window, RunInbox* inbox, unsigned scan, int interface_number)
          : window_(window), inbox_(inbox), scan_(scan), interface_number_(interface_number) {}
      void page_read(NumberScan number) override {
        unanswered += number.answered() ? 0 : 1;
        recent += number.active_within(std::chrono::hours(24)) ? 1 : 0;
        inbox_->post([window = window_, scan = scan_, number = std::move(number)] {
          window->show_scanned_number(scan, number);
        });
      }
      void asked_to_wait(const MessageRunResult& result) override {
        // Said once; the ticks leave the site alone as long as it asked.
        inbox_->post([window = window_, interface_number = interface_number_, result] {
          if (window->slow_downs_.note(window->slot_site(interface_number).target, result)) {
            window->append_text(failure_line(result));
          }
        });
      }
      std::size_t unanswered = 0;
      std::size_t recent = 0;

     private:
      MainWindow* window_;
      RunInbox* inbox_;
      unsigned scan_;
      int interface_number_;
    } handing(this, inbox, scan, interface_number);

    try {
      scan_numbers(site, rows, options, settings, handing);
    } catch (const std::exception& error) {
      qCritical("sms-receiver: a scan of interface %d failed: %s", interface_number, error.what());
      inbox->post([this, interface_number] {
        append_text(program_error_line(interface_number, RunKind::message));
      });
    }
    if (!either.stop_requested()) {
      inbox->post(
          [this, scan, interface_number, unanswered = handing.unanswered, recent = handing.recent] {
            show_scan_over(scan, interface_number, unanswered, recent);
          });
    }
  });
}

void MainWindow::show_scanned_number(unsigned scan, const NumberScan& number) {
  if (scan != scans_ || number.index >= scanned_rows_.size()) {
    return;
  }
  fill_cells(*scanned_rows_[number.index], number);
}

void MainWindow::show_scan_over(unsigned scan, int interface_number, std::size_t unanswered,
                                std::size_t recent) {
  if (scan != scans_) {
    return;
  }
  scanning_ = false;
  Text line =
      concat_text(interface_label(interface_number), "：检查完毕，"_gbk,
                  number_to_text(static_cast<double>(scanned_rows_.size())), " 个号码中 "_gbk,
                  number_to_text(static_cast<double>(recent)), " 个一天内收到过短信"_gbk);
  if (unanswered > 0) {
    line = concat_text(line, "，"_gbk, number_to_text(static_cast<double>(unanswered)),
                       " 个网页未能获取"_gbk);
  }
  append_text(concat_text(line, "。\r\n"_gbk));
}

}  // namespace sms
