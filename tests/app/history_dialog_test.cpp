// The history in the window: every page polling reads is kept, "历史" (the
// log's context menu and Ctrl+H) finds it, driven as a person would: typing
// in the search field, a double-click that copies a code, a row's menu that
// takes its number and site; and a history that cannot be written is said
// once in the log while polling goes on.

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/history_dialog.h"
#include "history/history_location.h"
#include "history/history_store.h"
#include "support/page_server.h"
#include "support/site_test_support.h"
#include "text/codepage.h"
#include "window_test_support.h"

namespace sms::test {
namespace {

std::string block(const std::string& source, const std::string& content, const std::string& time) {
  return "<div class=\"header-phone\">" + source + "</div><div class=\"msg-body\">" + content +
         "</div><div class=\"header-time\">" + time + "</div>\n";
}

HistoryDialog* open_history(const MainWindow& window) {
  HistoryDialog* found = nullptr;
  wait_until([&] {
    found = window.findChild<HistoryDialog*>(QStringLiteral("历史窗口"));
    return found != nullptr && found->isVisible() && !found->searching();
  });
  return found;
}

QStringList column(const QTableWidget& table, int index) {
  QStringList cells;
  for (int row = 0; row < table.rowCount(); ++row) {
    cells << table.item(row, index)->text();
  }
  return cells;
}

class HistoryDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A history of this test's own, cleared for it.
    std::filesystem::remove_all(default_history_path().parent_path());
    site_.set_page("/info/8617000000001.html",
                   "<!--End Share-->" + block("10690001", "【云途出行】验证码 731508", "08:30") +
                       block("+4478", "Telegram code 48213", "08:20") + "<!--End Share-->");
    site_.set_page("/info/8617000000002.html",
                   "<!--End Share-->" +
                       block("1069", "【ＴＥＬＥＧＲＡＭ】您的验证码是 5521", "刚刚") +
                       "<!--End Share-->");
    window_ = std::make_unique<MainWindow>(urls_at(site_.base_url()));
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  void TearDown() override { window_.reset(); }

  // Polls number until the log shows text, then stops.
  void poll(const std::string& number, const std::string& text) {
    window_->write_text(number);
    QTest::mouseClick(window_->按钮1, Qt::LeftButton);
    window_->set_period(100);
    ASSERT_TRUE(wait_until(
        [&] { return ansi_to_utf8(window_->log_text()).find(text) != std::string::npos; }));
    QTest::mouseClick(window_->按钮1, Qt::LeftButton);
    ASSERT_TRUE(wait_until_settled(*window_));
  }

  // What the history holds, read beside the window.
  std::int64_t stored() {
    HistoryStore::Opened opened = HistoryStore::open(default_history_path());
    return opened.store ? opened.store->count() : -1;
  }

  PageServer site_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(HistoryDialogTest, PollingKeepsEveryMessageAndTheDialogFindsThem) {
  poll("17000000001", "10690001");
  poll("17000000002", "5521");
  // Many polls of the same pages: each message is kept once.
  ASSERT_TRUE(wait_until([&] { return stored() == 3; })) << stored();

  QTest::keyClick(window_.get(), Qt::Key_H, Qt::ControlModifier);
  HistoryDialog* dialog = open_history(*window_);
  ASSERT_NE(dialog, nullptr);
  auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("历史表格"));
  auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("历史搜索框"));
  ASSERT_NE(table, nullptr);
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(wait_until([&] { return table->rowCount() == 3; }));
  EXPECT_EQ(column(*table, 1), (QStringList{"17000000002", "17000000001", "17000000001"}));
  EXPECT_EQ(column(*table, 0), (QStringList{"接口1", "接口1", "接口1"}));
  EXPECT_EQ(column(*table, 3), (QStringList{"【ＴＥＬＥＧＲＡＭ】您的验证码是5521",
                                            "【云途出行】验证码731508", "Telegramcode48213"}));

  // Typing searches as --from matches: case and width ignored.
  field->setFocus();
  QTest::keyClicks(field, QStringLiteral("telegram"));
  ASSERT_TRUE(wait_until([&] { return !dialog->searching() && table->rowCount() == 2; }));
  EXPECT_EQ(column(*table, 3),
            (QStringList{"【ＴＥＬＥＧＲＡＭ】您的验证码是5521", "Telegramcode48213"}));
  // A whole number finds that number's messages.
  field->clear();
  QTest::keyClicks(field, QStringLiteral("17000000001"));
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_TRUE(wait_until([&] {
    return !dialog->searching() &&
           column(*table, 3) == QStringList{"【云途出行】验证码731508", "Telegramcode48213"};
  }));
  auto* status = dialog->findChild<QLabel*>(QStringLiteral("历史状态标签"));
  EXPECT_TRUE(status->text().contains(QStringLiteral("共 2 条短信")))
      << status->text().toStdString();

  // A double-click copies the row's code.
  QApplication::clipboard()->setText(QStringLiteral("before"));
  const QRect second = table->visualRect(table->model()->index(1, 3));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, second.center());
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_TRUE(wait_until([] { return QApplication::clipboard()->text() == "48213"; }))
      << QApplication::clipboard()->text().toStdString();

  // Nothing found says so.
  field->clear();
  QTest::keyClicks(field, QStringLiteral("WhatsApp"));
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_TRUE(wait_until([&] { return !dialog->searching() && table->rowCount() == 0; }));
  EXPECT_EQ(status->text(), QStringLiteral("历史中没有找到相符的短信。"));
}

TEST_F(HistoryDialogTest, ARowsMenuTakesItsNumberAndSite) {
  {
    auto store = HistoryStore::open(default_history_path()).store;
    ASSERT_TRUE(store);
    store->store(
        {"interface3", "接口3", "17000000009", {{"1069", utf8_to_ansi("验证码 4821"), "1"}}});
  }
  window_->write_text("17000000001");
  // The log's context menu offers "历史".
  LogBox& log = *window_->日志框;
  ASSERT_TRUE(pick_from_context_menu(log.viewport(), QPoint(10, 10), QStringLiteral("历史")));
  HistoryDialog* dialog = open_history(*window_);
  ASSERT_NE(dialog, nullptr);
  auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("历史表格"));
  ASSERT_TRUE(wait_until([&] { return table->rowCount() == 1; }));
  EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("接口3"));
  const QPoint row = table->visualRect(table->model()->index(0, 1)).center();
  ASSERT_TRUE(pick_from_context_menu(table->viewport(), row, QStringLiteral("使用这个号码")));
  EXPECT_EQ(window_->read_text(), "17000000009");
  EXPECT_TRUE(window_->单选框3->isChecked());
  EXPECT_FALSE(window_->单选框1->isChecked());
  // Ctrl+H again brings the same dialog forward.
  QTest::keyClick(window_.get(), Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(window_->findChildren<HistoryDialog*>().size(), 1);
}

TEST_F(HistoryDialogTest, AHistoryThatCannotBeWrittenIsSaidOnceAndPollingGoesOn) {
  // A file where the history's folder would go.
  const auto folder = default_history_path().parent_path();
  std::filesystem::create_directories(folder.parent_path());
  { std::ofstream(folder) << "not a folder"; }
  window_->write_text("17000000001");
  QTest::mouseClick(window_->按钮1, Qt::LeftButton);
  window_->set_period(100);
  const std::string said = "无法写入";
  const auto entries = [&] {
    const std::string log = ansi_to_utf8(window_->log_text());
    std::size_t count = 0;
    for (std::size_t at = log.find("10690001"); at != std::string::npos;
         at = log.find("10690001", at + 1)) {
      ++count;
    }
    return count;
  };
  ASSERT_TRUE(wait_until([&] { return entries() >= 5; }));
  QTest::mouseClick(window_->按钮1, Qt::LeftButton);
  ASSERT_TRUE(wait_until_settled(*window_));
  const std::string log = ansi_to_utf8(window_->log_text());
  const auto first = log.find(said);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(said, first + 1), std::string::npos) << "said once";
  EXPECT_NE(log.find("历史记录 " + default_history_path().string()), std::string::npos);
  std::filesystem::remove(folder);
}

}  // namespace
}  // namespace sms::test
