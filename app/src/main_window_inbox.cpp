// "查看全部短信": the context menus of 超级列表框1 and 日志框, and the dialog
// they open with every message on a number's page; the list's menu also
// offers "检查这些号码" (main_window_scan.cpp).

#include <QDebug>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTreeWidgetItem>
#include <exception>
#include <memory>
#include <utility>

#include "app/inbox_dialog.h"
#include "app/log_box.h"
#include "app/main_window.h"
#include "app/number_list.h"
#include "app/run_inbox.h"
#include "app/worker_runs.h"
#include "qt_text.h"
#include "sites/site_runs.h"
#include "text/codepage.h"

namespace sms {

namespace {

const QString kShowInbox = QStringLiteral("查看全部短信");
const QString kScanNumbers = QStringLiteral("检查这些号码");

// The number of the message entry a position of the log falls in: the line
// after the entry's "手机号码：", looked for from the position up to the
// rule that ends the entry before it. "" outside any entry.
QString entry_number_at(const QPlainTextEdit& log, int position) {
  const QString heading = QStringLiteral("手机号码：");
  const QString rule = QStringLiteral("----------------");
  const QTextBlock clicked = log.document()->findBlock(position);
  for (QTextBlock block = clicked; block.isValid(); block = block.previous()) {
    if (block.text() == heading) {
      return block.next().isValid() ? block.next().text() : QString();
    }
    if (block.text() == rule && block != clicked) {
      return {};  // the end of an earlier entry: the position is in none
    }
  }
  return {};
}

}  // namespace

void MainWindow::on_number_list_menu(const QPoint& position) {
  // A right-click names its row; the menu key, the current one.
  const QTreeWidgetItem* row = 超级列表框1->itemAt(position);
  if (row == nullptr) {
    row = 超级列表框1->currentItem();
  }
  QMenu menu(this);
  QAction* show = menu.addAction(kShowInbox);
  show->setEnabled(row != nullptr && checked_interface() != 0);
  QAction* scan = menu.addAction(kScanNumbers);
  scan->setObjectName(kScanNumbers);
  scan->setEnabled(超级列表框1->topLevelItemCount() > 0 && checked_interface() != 0);
  const Text number = row != nullptr ? to_text(row->text(2)) : Text();
  QAction* chosen = menu.exec(超级列表框1->viewport()->mapToGlobal(position));
  if (chosen == show) {
    show_inbox(checked_interface(), number);
  } else if (chosen == scan) {
    scan_listed_numbers(checked_interface());
  }
}

void MainWindow::on_log_box_menu(const QPoint& position) {
  const Text number =
      to_text(entry_number_at(*日志框, 日志框->cursorForPosition(position).position()));
  const std::unique_ptr<QMenu> menu(日志框->createStandardContextMenu(position));
  menu->addSeparator();
  QAction* show = menu->addAction(kShowInbox);
  show->setEnabled(!number.empty() && checked_interface() != 0);
  QAction* history = menu->addAction(QStringLiteral("历史"));
  history->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  QAction* chosen = menu->exec(日志框->viewport()->mapToGlobal(position));
  if (chosen == show) {
    show_inbox(checked_interface(), number);
  } else if (chosen == history) {
    show_history();
  }
}

void MainWindow::show_inbox(int interface_number, const Text& phone_number) {
  if (shut_down_ || interface_number < 1 || interface_number > kInterfaceCount ||
      phone_number.empty()) {
    return;
  }
  const QString title =
      QStringLiteral("全部短信 · %1 · %2")
          .arg(to_qstring(phone_number),
               QString::fromStdString(slot_site(interface_number).target.definition.name));
  auto* dialog = new InboxDialog(
      title,
      [this, interface_number, phone_number](std::stop_token stop,
                                             std::function<void(MessageRunResult)> done) {
        start_page_load(interface_number, phone_number, std::move(stop),
                        [this, phone_number, done = std::move(done)](MessageRunResult result) {
                          keep_in_history(result, phone_number);
                          done(std::move(result));
                        });
      },
      [this](const QString& code) { copy_code(code); }, this);
  dialog->setWindowFlag(Qt::Dialog);
  dialog->show();
}

void MainWindow::start_page_load(int interface_number, const Text& phone_number,
                                 std::stop_token stop, std::function<void(MessageRunResult)> done) {
  if (shut_down_) {
    return;
  }
  // On the worker thread the run touches nothing of the window's but the
  // inbox, which outlives every run; done is called on the window's thread.
  runs_->start([inbox = inbox_, site = slot_site(interface_number), phone_number,
                window_stop = stop_.get_token(), stop = std::move(stop), proxy = settings_.proxy,
                sessions = sessions_, done = std::move(done)]() mutable {
    std::stop_source either;
    const std::stop_callback on_window(window_stop, [&either] { either.request_stop(); });
    const std::stop_callback on_dialog(stop, [&either] { either.request_stop(); });
    MessageRunResult result;
    try {
      // The window's sessions: a site's cookies are the same for the dialog.
      result = fetch_message(
          site.target, phone_number,
          RunOptions{.stop = either.get_token(), .proxy = proxy, .sessions = sessions});
    } catch (const std::exception& error) {
      qCritical("sms-receiver: a page load failed: %s", error.what());
      result.interface_number = site.target.definition.slot();
      result.site_id = site.target.definition.id;
      result.site_name = utf8_to_ansi(site.target.definition.name);
      result.failure = HttpFailure::other;
    }
    if (stop.stop_requested()) {
      return;  // the dialog was closed, or loads again
    }
    inbox->post([done = std::move(done), result = std::move(result)] { done(result); });
  });
}

}  // namespace sms
