#include "app/history_dialog.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "message_table.h"
#include "qt_text.h"

namespace sms {

namespace {

// How long the typing must pause before the field is searched.
constexpr int kTypingPauseMs = 250;

QString local_time(HistoryClock::time_point time) {
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(milliseconds)
      .toLocalTime()
      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

HistoryDialog::HistoryDialog(Search searcher, Copy copy, Use use, QWidget* parent)
    : QDialog(parent), search_(std::move(searcher)), copy_(std::move(copy)), use_(std::move(use)) {
  setObjectName(QStringLiteral("历史窗口"));
  setWindowTitle(QStringLiteral("历史"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(760, 420);

  历史搜索框 = new QLineEdit(this);
  历史搜索框->setObjectName(QStringLiteral("历史搜索框"));
  历史搜索框->setPlaceholderText(QStringLiteral("号码、服务或短信内容"));
  历史搜索框->setClearButtonEnabled(true);

  历史状态标签 = new QLabel(this);
  历史状态标签->setObjectName(QStringLiteral("历史状态标签"));
  历史状态标签->setWordWrap(true);

  历史表格 = new QTableWidget(0, kColumnCount, this);
  历史表格->setObjectName(QStringLiteral("历史表格"));
  set_up_message_table(*历史表格,
                       {QStringLiteral("网站"), QStringLiteral("号码"), QStringLiteral("发信人"),
                        QStringLiteral("内容"), QStringLiteral("时间"), QStringLiteral("首次看到")},
                       3);
  历史表格->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(历史表格, &QTableWidget::activated, this,
          [this](const QModelIndex& index) { copy_row_code(index.row()); });
  connect(历史表格, &QWidget::customContextMenuRequested, this, &HistoryDialog::on_table_menu);

  typing_pause_ = new QTimer(this);
  typing_pause_->setSingleShot(true);
  typing_pause_->setInterval(kTypingPauseMs);
  connect(typing_pause_, &QTimer::timeout, this, &HistoryDialog::search);
  connect(历史搜索框, &QLineEdit::textEdited, typing_pause_, qOverload<>(&QTimer::start));
  connect(历史搜索框, &QLineEdit::returnPressed, this, &HistoryDialog::search);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(历史搜索框);
  layout->addWidget(历史状态标签);
  layout->addWidget(历史表格);
  setTabOrder(历史搜索框, 历史表格);

  search();
}

HistoryDialog::~HistoryDialog() {
  search_stop_.request_stop();
}

void HistoryDialog::search() {
  typing_pause_->stop();
  search_stop_.request_stop();
  search_stop_ = std::stop_source();
  searching_ = true;
  历史状态标签->setText(QStringLiteral("正在查找……"));
  const unsigned search_number = ++searches_;
  QPointer<HistoryDialog> self(this);
  search_(to_text(历史搜索框->text().trimmed()), search_stop_.get_token(),
          [self, search_number](const HistorySearchResult& result) {
            if (self) {
              self->show_result(search_number, result);
            }
          });
}

void HistoryDialog::show_result(unsigned search_number, const HistorySearchResult& result) {
  if (search_number != searches_) {
    return;  // overtaken by a newer search
  }
  searching_ = false;
  if (result.fault) {
    历史状态标签->setText(to_qstring(result.fault->chinese).trimmed());
    return;
  }
  历史表格->setRowCount(0);
  历史表格->setRowCount(static_cast<int>(result.entries.size()));
  row_numbers_.clear();
  int row = 0;
  for (const HistoryEntry& entry : result.entries) {
    历史表格->setItem(row, 0, make_text_item(QString::fromStdString(entry.site_name)));
    历史表格->setItem(row, 1, make_text_item(to_qstring(entry.number)));
    历史表格->setItem(row, 2, make_text_item(to_qstring(entry.message.source)));
    QTableWidgetItem* content = make_content_item(entry.message.content);
    历史表格->setItem(row, 3, content);
    历史表格->setItem(row, 4, make_text_item(to_qstring(entry.message.time)));
    历史表格->setItem(row, 5, make_text_item(local_time(entry.seen)));
    for (int column : {0, 1, 2, 4, 5}) {
      历史表格->item(row, column)->setData(kRowCodeRole, content->data(kRowCodeRole));
    }
    row_numbers_.emplace_back(entry.number, entry.site_id);
    ++row;
  }
  for (int column : {0, 1, 2, 4, 5}) {
    历史表格->resizeColumnToContents(column);
  }
  QString status =
      result.entries.empty()
          ? (历史搜索框->text().trimmed().isEmpty() ? QStringLiteral("历史中还没有短信。")
                                                    : QStringLiteral("历史中没有找到相符的短信。"))
          : QStringLiteral(
                "共 %1 条短信，最新的在最上面；双击一行复制其中的验证码，右键可使用其号码。")
                .arg(result.entries.size());
  if (result.cut) {
    status =
        QStringLiteral("最新的 %1 条短信（相符的更多，请缩小查找范围）；双击一行复制其中的验证码。")
            .arg(result.entries.size());
  }
  历史状态标签->setText(status);
}

void HistoryDialog::copy_row_code(int row) {
  const QString code = row_code(*历史表格, row);
  if (!code.isEmpty()) {
    copy_(code);
  }
}

void HistoryDialog::on_table_menu(const QPoint& position) {
  const QModelIndex index = 历史表格->indexAt(position);
  const int row = index.isValid() ? index.row() : 历史表格->currentRow();
  QMenu menu(this);
  QAction* use = menu.addAction(QStringLiteral("使用这个号码"));
  use->setEnabled(row >= 0 && static_cast<std::size_t>(row) < row_numbers_.size());
  QAction* copy = menu.addAction(QStringLiteral("复制验证码"));
  copy->setEnabled(row >= 0 && !row_code(*历史表格, row).isEmpty());
  QAction* chosen = menu.exec(历史表格->viewport()->mapToGlobal(position));
  if (chosen == use) {
    use_(row_numbers_[static_cast<std::size_t>(row)].first,
         row_numbers_[static_cast<std::size_t>(row)].second);
  } else if (chosen == copy) {
    copy_row_code(row);
  }
}

}  // namespace sms
