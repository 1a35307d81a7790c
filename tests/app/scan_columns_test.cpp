// "检查这些号码": the list's context menu scans its numbers, and the two
// columns to the right fill as the pages arrive, sort by a click on their
// header, and go with a new number fetch; closing the window ends a scan.
// Driven as a person would, widgets found by their object names.

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidgetItem>
#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/number_list.h"
#include "support/page_server.h"
#include "support/site_test_support.h"
#include "window_test_support.h"

namespace sms::test {
namespace {

const QString kScan = QStringLiteral("检查这些号码");

std::string page(const std::vector<PageMessage>& messages) {
  return interface1_inbox_page(messages);
}

// Holds every message page until released, to catch a scan mid-way.
class Gate {
 public:
  void hold() {
    std::unique_lock lock(mutex_);
    ++held_;
    opened_.wait(lock, [this] { return open_; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }
  int held() const {
    std::lock_guard lock(mutex_);
    return held_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
  int held_ = 0;
};

class ScanColumnsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::pair<std::string, PageReply>> numbers{
        {"17000000001",
         {page({{"10690001", "【云途出行】验证码 731508", "2分钟前"},
                {"+4478", "Telegram code 48213", "20分钟前"}})}},
        {"17000000002", {page({{"1069", "【星河视频】验证码 8812", "3天前"}})}},
        {"17000000003", {page({{"1069", "【墨竹阅读】验证码 4410", "很久以前"}})}},
        {"17000000004", {"<html>Please complete the captcha</html>", 403}},
        {"17000000005", {page({})}},
        {"17000000006", {page({{"+4478", "Telegram code 11223", "1小时前"}})}},
    };
    std::string home;
    for (const auto& [number, reply] : numbers) {
      home += "<h3>+86 " + number + "</h3>";
      site_.set_page("/info/86" + number + ".html", reply);
    }
    site_.set_page("/", home);
    site_.on_request([this](const ReceivedRequest& request) {
      if (request.path != "/" && hold_pages_) {
        gate_.hold();
      }
    });
    window_ = std::make_unique<MainWindow>(urls_at(site_.base_url()));
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("按钮2")), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return list().topLevelItemCount() == 6; }));
    ASSERT_TRUE(wait_until_settled(*window_));
  }
  void TearDown() override {
    gate_.open();
    window_.reset();
  }

  NumberList& list() { return *window_->findChild<NumberList*>(QStringLiteral("超级列表框1")); }

  void scan() {
    ASSERT_TRUE(pick_from_context_menu(list().viewport(), row_centre(*window_, 0), kScan));
  }

  bool scan_done() {
    for (int row = 0; row < list().topLevelItemCount(); ++row) {
      if (list().topLevelItem(row)->text(NumberList::kAgeColumn) == QStringLiteral("…")) {
        return false;
      }
    }
    return !window_->scanning();
  }

  // The numbers from top to bottom.
  std::vector<std::string> order() {
    std::vector<std::string> numbers;
    for (int row = 0; row < list().topLevelItemCount(); ++row) {
      numbers.push_back(list().topLevelItem(row)->text(2).toStdString());
    }
    return numbers;
  }

  // The scan's cells, and the first three, of a number's row.
  QStringList row_of(const std::string& number) {
    for (int row = 0; row < list().topLevelItemCount(); ++row) {
      const QTreeWidgetItem* item = list().topLevelItem(row);
      if (item->text(2).toStdString() == number) {
        QStringList cells;
        for (int column = 0; column < list().columnCount(); ++column) {
          cells << item->text(column);
        }
        return cells;
      }
    }
    return {};
  }

  // A click on a column's header, brought into view first, as a person
  // scrolls to it.
  void click_header(int column) {
    QHeaderView& header = *list().header();
    list().scrollToItem(list().topLevelItem(0));
    list().horizontalScrollBar()->setValue(
        column >= NumberList::kColumnCount ? list().horizontalScrollBar()->maximum() : 0);
    const int x = header.sectionViewportPosition(column) + header.sectionSize(column) / 2;
    ASSERT_GE(x, 0);
    ASSERT_LT(x, header.viewport()->width());
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, QPoint(x, header.height() / 2));
  }

  PageServer site_;
  Gate gate_;
  std::atomic<bool> hold_pages_{false};
  std::unique_ptr<MainWindow> window_;
};

TEST_F(ScanColumnsTest, TheTwoColumnsFillAsThePagesArrive) {
  const std::vector<NumberRow> before = list_rows(*window_);
  ASSERT_EQ(list().columnCount(), 3);
  scan();
  ASSERT_TRUE(wait_until([&] { return scan_done(); }));

  ASSERT_EQ(list().columnCount(), 5);
  EXPECT_EQ(list().headerItem()->text(3), QStringLiteral("最近短信"));
  EXPECT_EQ(list().headerItem()->text(4), QStringLiteral("已收到"));
  EXPECT_EQ(row_of("17000000001"),
            (QStringList{"1", "+86", "17000000001", "2分钟前", "云途出行、Telegram"}));
  EXPECT_EQ(row_of("17000000002").mid(3), (QStringList{"3天前", "星河视频"}));
  EXPECT_EQ(row_of("17000000003").mid(3), (QStringList{"未知", "墨竹阅读"}));
  EXPECT_EQ(row_of("17000000004").mid(3), (QStringList{"网站要求浏览器验证", ""}));
  EXPECT_EQ(row_of("17000000005").mid(3), (QStringList{"无短信", ""}));
  EXPECT_EQ(row_of("17000000006").mid(3), (QStringList{"1小时前", "Telegram"}));
  // The first three columns are as they were, and so is a click on a row.
  EXPECT_EQ(list_rows(*window_), before);
  QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, row_centre(*window_, 1));
  EXPECT_EQ(window_->findChild<QLineEdit*>(QStringLiteral("手机号码框"))->text(),
            QStringLiteral("17000000002"));
  EXPECT_NE(window_->log_text().find(gbk("接口1：检查完毕，6 个号码中 2 个一天内收到过短信，1 "
                                         "个网页未能获取。")),
            std::string::npos)
      << utf8(window_->log_text());
}

TEST_F(ScanColumnsTest, AClickOnTheirHeaderSortsThemTheUnknownLast) {
  scan();
  ASSERT_TRUE(wait_until([&] { return scan_done(); }));
  const std::vector<std::string> listed = order();

  click_header(NumberList::kAgeColumn);
  EXPECT_EQ(order(), (std::vector<std::string>{"17000000001", "17000000006", "17000000002",
                                               "17000000003", "17000000004", "17000000005"}));
  EXPECT_TRUE(list().header()->isSortIndicatorShown());
  click_header(NumberList::kAgeColumn);
  EXPECT_EQ(order(), (std::vector<std::string>{"17000000002", "17000000006", "17000000001",
                                               "17000000003", "17000000004", "17000000005"}));
  click_header(NumberList::kServicesColumn);
  EXPECT_EQ(order(), (std::vector<std::string>{"17000000006", "17000000001", "17000000003",
                                               "17000000002", "17000000004", "17000000005"}));
  // A row keeps its cells, 序号 too.
  EXPECT_EQ(row_of("17000000002").mid(0, 4), (QStringList{"2", "+86", "17000000002", "3天前"}));

  // The first three headers sort nothing, as before.
  const std::vector<std::string> sorted = order();
  click_header(0);
  click_header(2);
  EXPECT_EQ(order(), sorted);
  EXPECT_EQ(list().header()->sortIndicatorSection(), NumberList::kServicesColumn);
  EXPECT_NE(sorted, listed);
}

TEST_F(ScanColumnsTest, ANewNumberFetchEndsTheScanAndTakesTheColumnsAway) {
  hold_pages_ = true;
  scan();
  ASSERT_TRUE(wait_until([&] { return gate_.held() >= 1; }));
  EXPECT_TRUE(window_->scanning());
  QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("按钮2")), Qt::LeftButton);
  EXPECT_FALSE(window_->scanning());
  EXPECT_EQ(list().columnCount(), 3);
  ASSERT_TRUE(wait_until([&] { return list().topLevelItemCount() == 6; }));
  gate_.open();
  ASSERT_TRUE(wait_until_settled(*window_));
  EXPECT_EQ(list().columnCount(), 3) << "nothing of the ended scan shows";
  EXPECT_EQ(window_->log_text().find(gbk("检查完毕")), std::string::npos);
}

TEST_F(ScanColumnsTest, ClosingTheWindowEndsAScanAtOnce) {
  hold_pages_ = true;
  scan();
  ASSERT_TRUE(wait_until([&] { return gate_.held() >= 1; }));
  // The pages are still held: the window does not wait for them.
  window_->close();
  EXPECT_EQ(window_->running_runs(), 0);
  EXPECT_FALSE(window_->scanning());
}

}  // namespace
}  // namespace sms::test
