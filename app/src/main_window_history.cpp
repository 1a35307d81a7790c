// The history: every page the window reads for a number goes to the one
// writer of the process's history (a thread of its own, so no poll waits on
// the disk), and "历史" (the log's context menu, Ctrl+H) searches it.

#include <QKeySequence>
#include <QPointer>
#include <QRadioButton>
#include <QShortcut>
#include <algorithm>
#include <utility>

#include "app/history_dialog.h"
#include "app/main_window.h"
#include "app/run_inbox.h"
#include "app/worker_runs.h"
#include "history/history_location.h"
#include "history/history_writer.h"
#include "page_history.h"
#include "qt_text.h"

namespace sms {

using namespace literals;

namespace {

HistoryFault history_off_fault() {
  return {HistoryFaultKind::other, "the history is off (keep = false)",
          "历史记录已关闭（设置文件 [history] 中 keep = false），不保存也不读取短信。"_gbk};
}

HistoryFault no_place_fault() {
  return {HistoryFaultKind::unwritable,
          "the history has no place: neither XDG_DATA_HOME nor HOME is set",
          "历史记录没有存放的位置：XDG_DATA_HOME 和 HOME 都没有设置，本次不使用历史记录。\r\n"_gbk};
}

// Off the window's thread: the newest messages text finds, as --from
// matches it, and those of the number text names whole.
HistorySearchResult search_history(const std::filesystem::path& file, int keep_days,
                                   const Text& text) {
  HistorySearchResult result;
  if (!std::filesystem::exists(file)) {
    return result;  // nothing kept yet
  }
  HistoryStore::Opened opened = HistoryStore::open(file, {.keep_days = keep_days});
  if (!opened.store) {
    result.fault = std::move(opened.fault);
    return result;
  }
  try {
    const std::size_t wanted = HistoryDialog::kMostRows + 1;
    result.entries = opened.store->find({.from = text, .limit = wanted});
    if (!text.empty()) {
      std::vector<HistoryEntry> of_number = opened.store->find({.number = text, .limit = wanted});
      std::vector<HistoryEntry> both;
      std::merge(result.entries.begin(), result.entries.end(), of_number.begin(), of_number.end(),
                 std::back_inserter(both),
                 [](const HistoryEntry& a, const HistoryEntry& b) { return a.id > b.id; });
      both.erase(
          std::unique(both.begin(), both.end(),
                      [](const HistoryEntry& a, const HistoryEntry& b) { return a.id == b.id; }),
          both.end());
      result.entries = std::move(both);
    }
  } catch (const HistoryFailure& failure) {
    result.fault = failure.fault();
    result.entries.clear();
  }
  if (result.entries.size() > HistoryDialog::kMostRows) {
    result.entries.resize(HistoryDialog::kMostRows);
    result.cut = true;
  }
  return result;
}

}  // namespace

void MainWindow::set_up_history() {
  auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
  connect(shortcut, &QShortcut::activated, this, &MainWindow::show_history);
}

void MainWindow::keep_in_history(const MessageRunResult& result, const Text& phone_number) {
  if (!settings_.history.keep || shut_down_) {
    return;
  }
  std::optional<HistoryPage> page = history_page(result, phone_number);
  if (!page) {
    return;
  }
  if (!history_writer_) {
    const std::filesystem::path file = default_history_path();
    if (file.empty()) {
      if (!history_place_said_) {
        history_place_said_ = true;
        append_text(no_place_fault().chinese);
      }
      return;
    }
    // The writer's thread says its faults; the window shows them on its own.
    history_writer_ = std::make_unique<HistoryWriter>(
        file, HistoryOptions{.keep_days = settings_.history.keep_days, .check_integrity = true},
        [inbox = inbox_, this](const HistoryFault& fault) {
          inbox->post([this, line = fault.chinese] { append_text(line); });
        });
  }
  history_writer_->store(std::move(*page));
}

void MainWindow::show_history() {
  if (shut_down_) {
    return;
  }
  if (history_dialog_ != nullptr) {
    history_dialog_->raise();
    history_dialog_->activateWindow();
    return;
  }
  auto search = [this](const Text& text, std::stop_token stop,
                       std::function<void(HistorySearchResult)> done) {
    if (!settings_.history.keep) {
      done({.fault = history_off_fault()});
      return;
    }
    const std::filesystem::path file = default_history_path();
    if (file.empty()) {
      done({.fault = no_place_fault()});
      return;
    }
    // On the worker thread the search touches nothing of the window's but
    // the inbox, which outlives every run.
    runs_->start([inbox = inbox_, file, keep_days = settings_.history.keep_days, text,
                  stop = std::move(stop), done = std::move(done)]() mutable {
      HistorySearchResult result = search_history(file, keep_days, text);
      if (!stop.stop_requested()) {
        inbox->post([done = std::move(done), result = std::move(result)] { done(result); });
      }
    });
  };
  auto use = [this](const Text& number, const std::string& site_id) {
    write_text(number);
    for (int slot = 1; slot <= kInterfaceCount; ++slot) {
      if (slot_site(slot).target.definition.id == site_id) {
        std::array<QRadioButton*, kInterfaceCount>{单选框1, 单选框2, 单选框3,
                                                   单选框4}[static_cast<std::size_t>(slot - 1)]
            ->setChecked(true);
      }
    }
  };
  history_dialog_ = new HistoryDialog(
      std::move(search), [this](const QString& code) { copy_code(code); }, std::move(use), this);
  history_dialog_->setWindowFlag(Qt::Dialog);
  history_dialog_->show();
}

}  // namespace sms
