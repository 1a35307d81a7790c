// The control operations: the only way the handlers reach the controls.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "app/log_box.h"
#include "app/main_window.h"
#include "app/number_list.h"
#include "app/worker_runs.h"
#include "codes/verification_code.h"
#include "qt_text.h"
#include "sites/run_report.h"

namespace sms {

void MainWindow::append_text(const Text& text) {
  append_to_log_box(*日志框, to_qstring(text));
}

// The mark counts UTF-16 units, whereas the offsets count code page 936 bytes, so the text before
// the code is converted and measured. If that text is "号码：", code_at is 6 but the mark starts at
// 3.
void MainWindow::append_message_entry(const Text& phone_number, const Message& message) {
  const Text entry = message_entry(phone_number, message);
  std::optional<CodeMark> mark;
  if (const std::optional<VerificationCode> found = find_verification_code(message.content)) {
    const std::size_t code_at = message_entry_content_offset(phone_number, message) + found->offset;
    mark = CodeMark{static_cast<int>(to_qstring(entry.substr(0, code_at)).size()),
                    static_cast<int>(to_qstring(entry.substr(code_at, found->length)).size()),
                    QString::fromStdString(found->code)};
  }
  append_to_log_box(*日志框, to_qstring(entry), mark);
}

Text MainWindow::log_text() const {
  return to_text(log_box_text(*日志框));
}

Text MainWindow::read_text() const {
  return to_text(手机号码框->text());
}

void MainWindow::write_text(const Text& text) {
  手机号码框->setText(to_qstring(text));
}

// The caption doubles as the state of polling: on_polling_toggle_clicked compares it to decide
// between start and stop.
Text MainWindow::read_caption() const {
  return to_text(按钮1->text());
}

void MainWindow::write_caption(const Text& text) {
  按钮1->setText(to_qstring(text));
}

bool MainWindow::is_checked(int interface_number) const {
  const QRadioButton* const buttons[] = {单选框1, 单选框2, 单选框3, 单选框4};
  // Checked before the array is indexed; a number without a button counts as unchecked.
  if (interface_number < 1 || interface_number > 4) {
    return false;
  }
  return buttons[interface_number - 1]->isChecked();
}

void MainWindow::set_period(int milliseconds) {
  if (milliseconds <= 0) {
    时钟1->stop();
    return;
  }
  if (period() == milliseconds) {
    return;  // the same period: a running timer keeps its phase
  }
  // Starting a running timer with another period begins a whole new period.
  时钟1->start(milliseconds);
}

int MainWindow::period() const {
  // A stopped timer still remembers its interval, so 0 is what tells callers that polling is off.
  return 时钟1->isActive() ? 时钟1->interval() : 0;
}

void MainWindow::set_caption(const Text& text) {
  setWindowTitle(to_qstring(text));
}

void MainWindow::clear_rows() {
  end_scan();  // its rows go
  超级列表框1->clear();
}

// Returns the index really used: in a list of 5 rows, position -1 or 9 appends at 5. Only the
// first cell is filled, and the list owns the row from then on.
int MainWindow::insert_row(int position, const Text& first_cell) {
  const int count = 超级列表框1->topLevelItemCount();
  const int index = position < 0 || position > count ? count : position;
  QTreeWidgetItem* row = NumberList::make_row();
  row->setText(0, to_qstring(first_cell));
  超级列表框1->insertTopLevelItem(index, row);
  return index;
}

// Positions outside the list append, as in insert_row. insert_waiting_rows calls this with 0,
// 2000, 4000 and so on, which keeps the slices in order.
void MainWindow::insert_rows(int position, std::span<const ListRowTexts> rows) {
  const int count = 超级列表框1->topLevelItemCount();
  const int index = position < 0 || position > count ? count : position;
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(rows.size()));
  for (const ListRowTexts& cells : rows) {
    QTreeWidgetItem* row = NumberList::make_row();
    for (int column = 0; column < NumberList::kColumnCount; ++column) {
      row->setText(column, cells[static_cast<std::size_t>(column)]);
    }
    items.append(row);
  }
  // One insertion for all of them: the list moves its rows once.
  超级列表框1->insertTopLevelItems(index, items);
}

int MainWindow::rows_waiting() const {
  // rows_inserted_ never passes the size, so the subtraction can't wrap: 5000 rows after one slice
  // of 2000 leave 3000.
  return static_cast<int>(waiting_rows_.size() - rows_inserted_);
}

void MainWindow::set_cell_text(int row, int column, const Text& text) {
  QTreeWidgetItem* item = 超级列表框1->topLevelItem(row);
  // topLevelItem gives null for a row outside the list; such a write is ignored.
  if (item == nullptr || column < 0 || column >= NumberList::kColumnCount) {
    return;
  }
  item->setText(column, to_qstring(text));
}

Text MainWindow::cell_text(int row, int column) const {
  const QTreeWidgetItem* item = 超级列表框1->topLevelItem(row);
  if (item == nullptr || column < 0 || column >= NumberList::kColumnCount) {
    // A cell outside the list reads as empty text.
    return {};
  }
  return to_text(item->text(column));
}

// Rows come in ascending order, not in the order of selection, so on_number_list_clicked, which
// takes the first, gets the topmost one.
std::vector<int> MainWindow::selected_rows() const {
  std::vector<int> rows;
  const int count = 超级列表框1->topLevelItemCount();
  for (int row = 0; row < count; ++row) {
    if (超级列表框1->topLevelItem(row)->isSelected()) {
      rows.push_back(row);
    }
  }
  return rows;
}

int MainWindow::running_runs() const {
  return runs_->running();
}

}  // namespace sms
