// Fresh codes brought to the user: the window polls a loopback site whose
// message changes, a notification service of the test's own on a private
// session bus records what it is sent, and the clipboard is the
// application's own.

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>

#include "app/code_clipboard.h"
#include "app/window_start.h"
#include "notification_server.h"
#include "private_session_bus.h"
#include "sites/run_report.h"
#include "support/page_server.h"
#include "support/temporary_folder.h"
#include "text/codepage.h"
#include "text/primitives.h"
#include "window_test_support.h"

namespace sms::test {
namespace {

using namespace std::chrono_literals;
using namespace literals;

const Text kNumber = "13800000001";
const std::string kPath = "/info/8613800000001.html";
const Text kUnavailableLine =
    "桌面通知不可用：没有找到通知服务，新的验证码只显示在日志中。\r\n"_gbk;

// Ticks sooner than every 4 s: the tests look at what becomes of each
// message, not at the period.
constexpr int kQuickPeriodMs = 300;

QString clipboard_text() {
  return QGuiApplication::clipboard()->text();
}

// How many times part stands in text.
int count_of(const Text& text, const Text& part) {
  int count = 0;
  for (auto at = text.find(part); at != Text::npos; at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

// A loopback interface 1 with one number whose newest message the test sets,
// and a window polling that number.
class CodeDeliveryTest : public ::testing::Test {
 protected:
  void open_window(const CodeSettings& codes, std::optional<QDBusConnection> bus) {
    const SiteUrls urls{{site_.base_url(), site_.base_url(), site_.base_url(), site_.base_url()}};
    const Settings settings{.codes = codes};
    window_ = bus ? std::make_unique<MainWindow>(urls, settings, *bus)
                  : std::make_unique<MainWindow>(urls, settings);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    window_->write_text(kNumber);
  }

  // The site's newest message from now on, as interface 1 shows it or, with
  // json, as interface 2 does (both lose every space).
  void set_message(const std::string& source, const std::string& content, bool json = false) {
    message_ = Message{utf8_to_ansi(source), remove_spaces(utf8_to_ansi(content)), "T"};
    if (json) {
      site_.set_page("/admin/redis/smslistSB.php", R"({"data":[{"smsNumber":")" + source +
                                                       R"(","smsContent":")" + content +
                                                       R"(","smsDate":"T"}]})");
      return;
    }
    site_.set_page(kPath, "<!--End Share--><div class=\"header-phone\">" + source +
                              "</div><div class=\"msg-body\">" + content +
                              "</div><div class=\"header-time\">T</div><!--End Share-->");
  }

  void start_polling() {
    QTest::mouseClick(window_->按钮1, Qt::LeftButton);
    window_->set_period(kQuickPeriodMs);
  }

  // Waits until the current message has been logged `times` more times.
  bool polled(int times = 1) {
    const Text entry = message_entry(kNumber, message_);
    const int before = count_of(window_->log_text(), entry);
    return wait_until([&] { return count_of(window_->log_text(), entry) >= before + times; });
  }

  PageServer site_;
  Message message_;
  std::unique_ptr<MainWindow> window_;
};

class NotificationTest : public CodeDeliveryTest {
 protected:
  void SetUp() override { server_ = std::make_unique<NotificationServer>(bus_.connect("server")); }
  void TearDown() override { window_.reset(); }

  std::size_t notifications() const { return server_->received().size(); }
  bool notified(std::size_t count) {
    return wait_until([&] { return notifications() >= count; });
  }

  PrivateSessionBus bus_;
  std::unique_ptr<NotificationServer> server_;
};

// One message block of interface 1's layout.
std::string message_block(const std::string& source, const std::string& content,
                          const std::string& time) {
  return "<div class=\"header-phone\">" + source + "</div><div class=\"msg-body\">" + content +
         "</div><div class=\"header-time\">" + time + "</div>\n";
}

// Two messages land on the number between two polls, the code in the older
// one: it is notified and copied all the same, once, though the log shows
// the newer one.
TEST_F(NotificationTest, TwoMessagesInOneTickTheCodeOfTheOlderIsDeliveredOnce) {
  open_window(CodeSettings{.copy = true}, bus_.connect("window"));
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  set_message("1069051673214", "【云途出行】验证码 482913，5分钟内有效。");
  start_polling();
  ASSERT_TRUE(polled(2));

  const std::string old_block =
      message_block("1069051673214", "【云途出行】验证码 482913，5分钟内有效。", "T");
  site_.set_page(kPath, "<!--End Share-->" +
                            message_block("10655", "您的快递已到驿站，请及时取件。", "T") +
                            message_block("10690329118", "【青橙商城】您的验证码是 730215。", "T") +
                            old_block + "<!--End Share-->");
  message_ = Message{"10655", remove_spaces(utf8_to_ansi("您的快递已到驿站，请及时取件。")), "T"};
  ASSERT_TRUE(notified(1));
  EXPECT_EQ(server_->received().front().summary, QStringLiteral("青橙商城 · 13800000001"));
  EXPECT_TRUE(wait_until([] { return clipboard_text() == QStringLiteral("730215"); }))
      << clipboard_text().toStdString();

  ASSERT_TRUE(polled(2));  // the same page twice more: nothing new
  EXPECT_EQ(notifications(), 1u);
}

TEST_F(NotificationTest, OnlyANewMessageWithACodeRaisesOneAndItsActionCopiesTheCode) {
  open_window(CodeSettings{}, bus_.connect("window"));
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));

  // The message already there raises nothing, code or not.
  set_message("1069051673214", "【云途出行】验证码 482913，5分钟内有效。");
  start_polling();
  ASSERT_TRUE(polled(2));

  // A new one with a code: one notification naming the service and the number.
  set_message("10690329118", "【青橙商城】您的验证码是 730215，10分钟内有效。");
  ASSERT_TRUE(notified(1));
  const ReceivedNotification first = server_->received().front();
  EXPECT_EQ(first.summary, QStringLiteral("青橙商城 · 13800000001"));
  EXPECT_TRUE(first.body.startsWith(QStringLiteral("<b>730215</b>\n"))) << first.body.toStdString();
  EXPECT_TRUE(first.body.contains(QStringLiteral("您的验证码是730215")))
      << first.body.toStdString();
  EXPECT_EQ(first.actions, (QStringList{QStringLiteral("copy"), QStringLiteral("复制")}));
  EXPECT_EQ(first.app_name, QStringLiteral("sms-receiver"));
  EXPECT_EQ(clipboard_text(), QStringLiteral("before"));  // copying is off

  // "复制" copies the code.
  server_->invoke_action(first.id, QStringLiteral("copy"));
  EXPECT_TRUE(wait_until([] { return clipboard_text() == QStringLiteral("730215"); }))
      << clipboard_text().toStdString();

  // The same message again, and a new one without a code: nothing.
  ASSERT_TRUE(polled(2));
  set_message("106550101956", "【速达快递】您的快递已到达驿站，运单号SD1234567890，请取件。");
  ASSERT_TRUE(polled(2));

  // The next one with a code shows that nothing came in between.
  set_message("10698800123", "【墨竹阅读】778604为您的验证码，请于5分钟内填写。");
  ASSERT_TRUE(notified(2));
  ASSERT_TRUE(polled(2));
  EXPECT_EQ(notifications(), 2u);
  EXPECT_EQ(server_->received().back().summary, QStringLiteral("墨竹阅读 · 13800000001"));
  EXPECT_TRUE(server_->received().back().body.startsWith(QStringLiteral("<b>778604</b>")));
  EXPECT_EQ(count_of(window_->log_text(), kUnavailableLine), 0);
}

// Interface 2's pages can hold any character: markup in a message must reach
// the notification as text, never as a link or a picture.
TEST_F(NotificationTest, TheMessagesTextReachesTheServerAsText) {
  open_window(CodeSettings{}, bus_.connect("window"));
  QTest::mouseClick(window_->单选框2, Qt::LeftButton);
  set_message("1069", "【火花直播】欢迎", true);
  start_polling();
  ASSERT_TRUE(polled());
  set_message("1069",
              "验证码 4821 <a href=http://example.com/x>点此</a> <img src=x onerror=y> "
              "&amp; &lt;b&gt;",
              true);
  ASSERT_TRUE(notified(1));
  const QString body = server_->received().front().body;
  EXPECT_EQ(body,
            QStringLiteral("<b>4821</b>\n验证码4821&lt;ahref=http://example.com/x&gt;点此&lt;/"
                           "a&gt;&lt;imgsrc=xonerror=y&gt;&amp;amp;&amp;lt;b&amp;gt;"));
  // Nothing of the message became a tag of the body's markup.
  EXPECT_EQ(body.count(QLatin1Char('<')), 2);
}

TEST_F(NotificationTest, AServerWithoutMarkupGetsPlainText) {
  server_.reset();  // the fixture's, which renders markup
  NotificationServer plain(bus_.connect("plain server"), /*body_markup=*/false);
  open_window(CodeSettings{}, bus_.connect("window"));
  QTest::mouseClick(window_->单选框2, Qt::LeftButton);
  set_message("1069", "欢迎", true);
  start_polling();
  ASSERT_TRUE(polled());
  set_message("1069", "验证码 4821 <b>&amp;</b>", true);
  ASSERT_TRUE(wait_until([&] { return !plain.received().empty(); }));
  EXPECT_EQ(plain.received().front().body, QStringLiteral("4821\n验证码4821<b>&amp;</b>"));
  EXPECT_EQ(plain.received().front().summary, QStringLiteral("新验证码 · 13800000001"));
}

// [codes] from: only the codes of the service waited for are notified and
// copied; the log stays whole.
TEST_F(NotificationTest, TheFilterLeavesOtherServicesCodesInTheLogOnly) {
  CodeSettings codes;
  codes.copy = true;
  codes.clear_after = 0s;
  codes.from = "telegram";
  open_window(codes, bus_.connect("window"));
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  QSignalSpy clipboard_changes(QGuiApplication::clipboard(), &QClipboard::dataChanged);

  set_message("1069", "【火花直播】欢迎");
  start_polling();
  ASSERT_TRUE(polled());
  set_message("10690329118", "【青橙商城】您的验证码是 730215");
  ASSERT_TRUE(polled());
  set_message("+4478", "Telegram code 52914. Do not give this code to anyone.");
  ASSERT_TRUE(notified(1));
  EXPECT_EQ(notifications(), 1u);
  EXPECT_EQ(server_->received().front().summary, QStringLiteral("Telegram · 13800000001"));
  EXPECT_EQ(clipboard_text(), QStringLiteral("52914"));
  EXPECT_EQ(clipboard_changes.count(), 1);
  EXPECT_NE(window_->log_text().find("730215"), Text::npos);
}

TEST_F(NotificationTest, NotifyOffRaisesNothing) {
  CodeSettings codes;
  codes.notify = false;
  codes.copy = true;
  codes.clear_after = 0s;
  open_window(codes, bus_.connect("window"));
  set_message("1069", "【火花直播】欢迎");
  start_polling();
  ASSERT_TRUE(polled());
  set_message("1069", "【火花直播】验证码 314159");
  EXPECT_TRUE(wait_until([] { return clipboard_text() == QStringLiteral("314159"); }));
  // A notification would have been sent with the copy; a call on the bus
  // takes far less than the two polls waited for here.
  ASSERT_TRUE(polled(2));
  EXPECT_EQ(notifications(), 0u);
}

// The window as the program opens it: [codes] in the settings file decides
// what becomes of a fresh code.
TEST_F(NotificationTest, TheSettingsFilesCodesSectionIsObeyed) {
  TemporaryFolder folder;
  const auto file =
      folder.write("sms-receiver.conf", "[sites]\ninterface1 = \"" + site_.base_url() +
                                            "\"\n\n[codes]\nnotify = false\ncopy = true\n"
                                            "clear_after = 1\nfrom = \"火花直播\"\n");
  window_ =
      open_main_window(file, folder.path() / "sites", default_site_urls(), bus_.connect("window"));
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  window_->write_text(kNumber);
  auto* clipboard = window_->findChild<CodeClipboard*>();
  ASSERT_NE(clipboard, nullptr);
  QSignalSpy clear_due(clipboard, &CodeClipboard::clear_due);
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));

  set_message("1069", "【火花直播】欢迎");
  start_polling();
  ASSERT_TRUE(polled());
  // Another service's code: from leaves it in the log alone.
  set_message("10690329118", "【青橙商城】您的验证码是 730215");
  ASSERT_TRUE(polled());
  EXPECT_EQ(clipboard_text(), QStringLiteral("before"));

  set_message("1069", "【火花直播】验证码 314159");
  EXPECT_TRUE(wait_until([] { return clipboard_text() == QStringLiteral("314159"); }));
  // Off the clipboard after the file's one second, not the default minute.
  ASSERT_TRUE(wait_until([&] { return clear_due.count() == 1; }));
  EXPECT_EQ(clipboard_text(), QString());
  ASSERT_TRUE(polled(2));
  EXPECT_EQ(notifications(), 0u);
}

// No notification service: one line says so, once, and polling goes on.
TEST_F(CodeDeliveryTest, WithoutANotificationServiceOneLineSaysSoAndPollingGoesOn) {
  struct Case {
    const char* name;
    bool bus;  // a bus without the service, else no bus at all
  };
  for (const Case& c : {Case{"no bus at all", false}, Case{"no service on the bus", true}}) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<PrivateSessionBus> bus;
    std::optional<QDBusConnection> connection = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("no bus"));
    if (c.bus) {
      bus = std::make_unique<PrivateSessionBus>();
      connection = bus->connect("window");
    }
    open_window(CodeSettings{}, connection);
    set_message("1069", "【火花直播】欢迎");
    start_polling();
    ASSERT_TRUE(polled());
    set_message("1069", "【火花直播】验证码 314159");
    EXPECT_TRUE(wait_until([&] { return count_of(window_->log_text(), kUnavailableLine) == 1; }));
    // Another fresh code fails the same way, well within three polls.
    set_message("1069", "【火花直播】验证码 271828");
    ASSERT_TRUE(polled(3));
    EXPECT_EQ(count_of(window_->log_text(), kUnavailableLine), 1);
    EXPECT_EQ(window_->period(), kQuickPeriodMs);
    window_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("no bus"));
  }
}

// [codes] copy: the code on the clipboard at once, taken off after
// clear_after unless something else was copied meanwhile.
TEST_F(CodeDeliveryTest, ACopiedCodeIsClearedLaterOnlyIfItIsStillThere) {
  CodeSettings codes;
  codes.notify = false;
  codes.copy = true;
  codes.clear_after = 1s;
  open_window(codes, std::nullopt);
  auto* clipboard = window_->findChild<CodeClipboard*>();
  ASSERT_NE(clipboard, nullptr);
  QSignalSpy clear_due(clipboard, &CodeClipboard::clear_due);
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));

  set_message("1069", "【火花直播】欢迎");
  start_polling();
  ASSERT_TRUE(polled());
  set_message("1069", "【火花直播】验证码 314159");
  EXPECT_TRUE(wait_until([] { return clipboard_text() == QStringLiteral("314159"); }));
  ASSERT_TRUE(wait_until([&] { return clear_due.count() == 1; }));
  EXPECT_TRUE(clear_due.at(0).at(0).toBool());
  EXPECT_EQ(clipboard_text(), QString());

  // Copied over by the user meanwhile: stays.
  set_message("1069", "【火花直播】验证码 271828");
  EXPECT_TRUE(wait_until([] { return clipboard_text() == QStringLiteral("271828"); }));
  QGuiApplication::clipboard()->setText(QStringLiteral("the user's own"));
  ASSERT_TRUE(wait_until([&] { return clear_due.count() == 2; }));
  EXPECT_FALSE(clear_due.at(1).at(0).toBool());
  EXPECT_EQ(clipboard_text(), QStringLiteral("the user's own"));
}

}  // namespace
}  // namespace sms::test
