// "查看全部短信": the context menus of the number list and the log open a
// dialog with every message of a number's page, driven as a person would:
// right-click, the menu's action, a double-click on a row, "刷新", closing.

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <memory>
#include <string>

#include "app/inbox_dialog.h"
#include "app/number_list.h"
#include "support/page_server.h"
#include "support/recording_server.h"
#include "support/site_test_support.h"
#include "text/codepage.h"
#include "window_test_support.h"

namespace sms::test {
namespace {

const std::string kNumber = "17000000001";
const std::string kPage = "/info/8617000000001.html";

std::string block(const std::string& source, const std::string& content, const std::string& time) {
  return "<div class=\"header-phone\">" + source + "</div><div class=\"msg-body\">" + content +
         "</div><div class=\"header-time\">" + time + "</div>\n";
}

std::string three_messages() {
  return "<!--End Share-->" +
         block("10690001", "【云途出行】验证码 731508，5分钟内有效。", "08:30") +
         block("+4478", "Telegram code 48213", "08:20") +
         block("10655", "您的快递已到驿站", "08:10") + "<!--End Share-->";
}

InboxDialog* open_dialog(const MainWindow& window) {
  InboxDialog* found = nullptr;
  wait_until([&] {
    found = window.findChild<InboxDialog*>(QStringLiteral("全部短信窗口"));
    return found != nullptr && found->isVisible();
  });
  return found;
}

QStringList row_texts(const QTableWidget& table, int row) {
  QStringList cells;
  for (int column = 0; column < table.columnCount(); ++column) {
    cells << (table.item(row, column) != nullptr ? table.item(row, column)->text() : QString());
  }
  return cells;
}

class InboxDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    site_.set_page("/", "<h3>+86 " + kNumber + "</h3><h3>+86 17000000002</h3>");
    site_.set_page(kPage, three_messages());
    window_ = std::make_unique<MainWindow>(urls_at(site_.base_url()));
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  void TearDown() override { window_.reset(); }

  PageServer site_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(InboxDialogTest, AListRowShowsEveryMessageAndADoubleClickCopiesItsCode) {
  QTest::mouseClick(window_->按钮2, Qt::LeftButton);
  ASSERT_TRUE(wait_until([&] { return list_rows(*window_).size() == 2; }));
  QWidget* rows = window_->超级列表框1->viewport();
  ASSERT_TRUE(
      pick_from_context_menu(rows, row_centre(*window_, 0), QStringLiteral("查看全部短信")));

  InboxDialog* dialog = open_dialog(*window_);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->windowTitle().contains(QString::fromStdString(kNumber)));
  auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("短信表格"));
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(wait_until([&] { return table->rowCount() == 3; }));
  EXPECT_EQ(row_texts(*table, 0),
            (QStringList{QStringLiteral("10690001"),
                         QStringLiteral("【云途出行】验证码731508，5分钟内有效。"),
                         QStringLiteral("08:30"), QStringLiteral("云途出行")}));
  EXPECT_EQ(row_texts(*table, 2),
            (QStringList{QStringLiteral("10655"), QStringLiteral("您的快递已到驿站"),
                         QStringLiteral("08:10"), QString()}));

  QApplication::clipboard()->setText(QStringLiteral("before"));
  const QRect second = table->visualRect(table->model()->index(1, 1));
  // A double-click is a click, then the second press.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, second.center());
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_TRUE(wait_until([] { return QApplication::clipboard()->text() == "48213"; }))
      << QApplication::clipboard()->text().toStdString();

  // Enter on a row copies too; a row without a code leaves the clipboard.
  table->setFocus();
  table->setCurrentCell(0, 0);
  QTest::keyClick(table, Qt::Key_Return);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("731508"));
  table->setCurrentCell(2, 0);
  QTest::keyClick(table, Qt::Key_Return);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("731508"));
  EXPECT_TRUE(dialog->isVisible()) << "Enter did not press a button";

  // "刷新" loads the page again.
  site_.set_page(kPage, "<!--End Share-->" + block("95588", "余额变动", "09:00") +
                            three_messages().substr(16));
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("刷新按钮")), Qt::LeftButton);
  ASSERT_TRUE(wait_until([&] { return table->rowCount() == 4; }));
  EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("95588"));

  // The main window is as it was.
  EXPECT_EQ(window_->超级列表框1->columnCount(), 3);
}

TEST_F(InboxDialogTest, ALogEntryShowsItsNumbersMessages) {
  window_->write_text(utf8_to_ansi(kNumber));
  QTest::mouseClick(window_->按钮1, Qt::LeftButton);
  window_->set_period(200);
  ASSERT_TRUE(wait_until(
      [&] { return ansi_to_utf8(window_->log_text()).find("10690001") != std::string::npos; }));
  QTest::mouseClick(window_->按钮1, Qt::LeftButton);
  window_->write_text("17000000002");  // the dialog takes the entry's number, not the box's

  // A right-click inside the entry.
  LogBox& log = *window_->日志框;
  QTextBlock content = log.document()->firstBlock();
  while (content.isValid() && content.text() != QStringLiteral("10690001")) {
    content = content.next();
  }
  ASSERT_TRUE(content.isValid());
  QTextCursor at(content);
  log.setTextCursor(at);
  log.ensureCursorVisible();
  const QPoint inside = log.cursorRect(at).center();
  ASSERT_TRUE(pick_from_context_menu(log.viewport(), inside, QStringLiteral("查看全部短信")));
  InboxDialog* dialog = open_dialog(*window_);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->windowTitle().contains(QString::fromStdString(kNumber)));
  auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("短信表格"));
  ASSERT_TRUE(wait_until([&] { return table->rowCount() == 3; }));

  // The usage text at the top belongs to no entry.
  const QPoint top = log.cursorRect(QTextCursor(log.document()->firstBlock())).center();
  log.verticalScrollBar()->setValue(0);
  EXPECT_FALSE(pick_from_context_menu(log.viewport(), top, QStringLiteral("查看全部短信")));
}

// Closing the dialog while the site holds its answer stops the load: the
// window's run ends at once instead of after the site's time-out.
TEST(InboxDialogLoad, ClosingTheDialogStopsTheLoad) {
  RecordingServer silent(
      [](const RecordedRequest&) { return Reply{.bytes = "", .go_silent = true, .close = false}; });
  MainWindow window(urls_at(silent.url("")));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.show_inbox(1, utf8_to_ansi(kNumber));
  InboxDialog* dialog = open_dialog(window);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(silent.wait_for_requests(1));
  EXPECT_EQ(window.running_runs(), 1);
  EXPECT_TRUE(dialog->loading());
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("状态标签"))->text(),
            QStringLiteral("正在获取短信……"));

  dialog->close();
  EXPECT_TRUE(wait_until([&] { return window.running_runs() == 0; }, 3000));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window.findChild<InboxDialog*>(), nullptr) << "the dialog is gone once closed";
}

}  // namespace
}  // namespace sms::test
