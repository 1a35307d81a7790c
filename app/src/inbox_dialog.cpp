#include "app/inbox_dialog.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <utility>

#include "codes/message_service.h"
#include "message_table.h"
#include "qt_text.h"
#include "sites/run_report.h"

namespace sms {

namespace {

QString line_of(const Text& report_line) {
  return to_qstring(report_line).trimmed();
}

}  // namespace

InboxDialog::InboxDialog(const QString& title, Load load, Copy copy, QWidget* parent)
    : QDialog(parent), load_(std::move(load)), copy_(std::move(copy)) {
  setObjectName(QStringLiteral("全部短信窗口"));
  setWindowTitle(title);
  setAttribute(Qt::WA_DeleteOnClose);
  resize(640, 360);

  状态标签 = new QLabel(this);
  状态标签->setObjectName(QStringLiteral("状态标签"));
  状态标签->setWordWrap(true);

  短信表格 = new QTableWidget(0, kColumnCount, this);
  短信表格->setObjectName(QStringLiteral("短信表格"));
  set_up_message_table(*短信表格,
                       {QStringLiteral("发信人"), QStringLiteral("内容"), QStringLiteral("时间"),
                        QStringLiteral("服务")},
                       1);
  // A double-click, or Enter on the current row.
  connect(短信表格, &QTableWidget::activated, this,
          [this](const QModelIndex& index) { copy_row_code(index.row()); });

  刷新按钮 = new QPushButton(QStringLiteral("刷新"), this);
  刷新按钮->setObjectName(QStringLiteral("刷新按钮"));
  // Enter in the table copies a code; it must not press the button too.
  刷新按钮->setAutoDefault(false);
  刷新按钮->setDefault(false);
  connect(刷新按钮, &QPushButton::clicked, this, &InboxDialog::reload);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(状态标签);
  layout->addWidget(短信表格);
  layout->addWidget(刷新按钮, 0, Qt::AlignRight);
  setTabOrder(短信表格, 刷新按钮);

  reload();
}

InboxDialog::~InboxDialog() {
  stop_loading();
}

void InboxDialog::reload() {
  stop_loading();
  load_stop_ = std::stop_source();
  loading_ = true;
  状态标签->setText(QStringLiteral("正在获取短信……"));
  const unsigned load_number = ++loads_;
  QPointer<InboxDialog> self(this);
  load_(load_stop_.get_token(), [self, load_number](const MessageRunResult& result) {
    if (self) {
      self->show_result(load_number, result);
    }
  });
}

void InboxDialog::stop_loading() {
  load_stop_.request_stop();
  loading_ = false;
}

void InboxDialog::closeEvent(QCloseEvent* event) {
  stop_loading();
  QDialog::closeEvent(event);
}

void InboxDialog::show_result(unsigned load_number, const MessageRunResult& result) {
  if (load_number != loads_ || !loading_) {
    return;  // a load stopped by a newer one, or by the close
  }
  loading_ = false;
  if (!result.site_answered()) {
    状态标签->setText(line_of(failure_line(result)));
    return;  // the rows of the last load stay
  }
  短信表格->setRowCount(0);
  短信表格->setRowCount(static_cast<int>(result.records.size()));
  int row = 0;
  for (const Message& record : result.records) {
    短信表格->setItem(row, 0, make_text_item(to_qstring(record.source)));
    QTableWidgetItem* content = make_content_item(record.content);
    短信表格->setItem(row, 1, content);
    短信表格->setItem(row, 2, make_text_item(to_qstring(record.time)));
    const std::optional<Text> service = find_service(record.content);
    短信表格->setItem(row, 3, make_text_item(service ? to_qstring(*service) : QString()));
    // Every cell of the row knows its code, so a double-click anywhere copies it.
    for (int column : {0, 2, 3}) {
      短信表格->item(row, column)->setData(kRowCodeRole, content->data(kRowCodeRole));
    }
    ++row;
  }
  短信表格->resizeColumnToContents(0);
  短信表格->resizeColumnToContents(2);
  QString status = result.records.empty()
                       ? QStringLiteral("这个号码的网页上没有短信。")
                       : QStringLiteral("共 %1 条短信，最新的在最上面；双击一行复制其中的验证码。")
                             .arg(result.records.size());
  if (result.records_cut) {
    status += QLatin1Char(' ') + line_of(cut_records_line(result));
  }
  状态标签->setText(status);
  if (!result.records.empty() && 短信表格->currentRow() < 0) {
    短信表格->setCurrentCell(0, 0);
  }
}

void InboxDialog::copy_row_code(int row) {
  const QString code = row_code(*短信表格, row);
  if (!code.isEmpty()) {
    copy_(code);
  }
}

}  // namespace sms
