// The one-time code in 日志框: shown bold in a colour of its own where it
// stands, double-clicked to select and copy it, while the log's text stays
// exactly the entry the log rules give.

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include "sites/run_report.h"
#include "support/page_server.h"
#include "text/codepage.h"
#include "window_test_support.h"

namespace sms::test {
namespace {

using namespace literals;

// The format of the character at a document position.
QTextCharFormat format_at(const QPlainTextEdit& box, int position) {
  QTextCursor cursor(box.document());
  cursor.setPosition(position + 1);  // a cursor's format is the character before it
  return cursor.charFormat();
}

bool is_marked(const QPlainTextEdit& box, int position) {
  const QTextCharFormat format = format_at(box, position);
  return format.fontWeight() == QFont::Bold && format.foreground().color() == LogBox::kCodeColour;
}

// Every marked character of the box, as positions.
std::vector<int> marked_positions(const QPlainTextEdit& box) {
  std::vector<int> marked;
  const int length = box.document()->characterCount() - 1;
  for (int position = 0; position < length; ++position) {
    if (is_marked(box, position)) {
      marked.push_back(position);
    }
  }
  return marked;
}

std::vector<int> span(int from, int length) {
  std::vector<int> positions;
  for (int i = 0; i < length; ++i) {
    positions.push_back(from + i);
  }
  return positions;
}

QPoint centre_of(const QPlainTextEdit& box, int position) {
  QTextCursor cursor(box.document());
  cursor.setPosition(position);
  return box.cursorRect(cursor).center();
}

using CodeMarkTest = WindowTest;

struct MarkCase {
  const char* name;
  const char* content;  // UTF-8, as the run gives it
  const char* marked;   // the characters marked, as they stand ("" for none)
  const char* code;     // what a double-click copies
};

TEST_F(CodeMarkTest, TheCodeIsMarkedWhereItStandsAndTheTextStaysTheEntry) {
  const std::vector<MarkCase> cases{
      {"code after its keyword", "【星河】验证码731508，5分钟内有效。", "731508", "731508"},
      {"service prefix left out", "【谷歌】G-274915是您的验证码。", "274915", "274915"},
      {"spaced code marked whole", "Your code: 731 508", "731 508", "731508"},
      {"full-width digits", "验证码：１２３４５６", "１２３４５６", "123456"},
      {"no code, no mark", "【银行】您尾号1234的卡消费100元。", "", ""},
  };
  LogBox& box = *window().日志框;
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Text before = window().log_text();
    const int start = box.document()->characterCount() - 1;
    const Message message{"1069", utf8_to_ansi(c.content), "2024-05-01 08:00:00"};
    window().append_message_entry("13800000001", message);

    EXPECT_EQ(window().log_text(), before + message_entry("13800000001", message));
    const QString document_text = box.document()->toRawText();
    std::vector<int> expected;
    if (*c.marked != '\0') {
      const QString marked = QString::fromUtf8(c.marked);
      const int at = static_cast<int>(document_text.indexOf(marked, start));
      ASSERT_GE(at, 0);
      expected = span(at, static_cast<int>(marked.size()));
    }
    std::vector<int> marked_now;
    for (int position : marked_positions(box)) {
      if (position >= start) {
        marked_now.push_back(position);
      }
    }
    EXPECT_EQ(marked_now, expected);
  }
}

TEST_F(CodeMarkTest, ADoubleClickOnTheCodeSelectsAndCopiesItAndElsewhereAWord) {
  LogBox& box = *window().日志框;
  window().append_message_entry("13800000001",
                                Message{"1069", "Your code: 731 508"_gbk, "2024-05-01 08:00:00"});
  const int at = static_cast<int>(box.document()->toRawText().indexOf(QStringLiteral("731 508")));
  ASSERT_GE(at, 0);
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));

  QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, centre_of(box, at + 2));
  EXPECT_EQ(box.textCursor().selectedText(), QStringLiteral("731 508"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("731508"));

  // The sender: a word of its own, not a code.
  const int sender = static_cast<int>(box.document()->toRawText().indexOf(QStringLiteral("1069")));
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, centre_of(box, sender + 1));
  EXPECT_EQ(box.textCursor().selectedText(), QStringLiteral("1069"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(CodeMarkTest, TextAppendedAfterAMarkIsPlain) {
  LogBox& box = *window().日志框;
  window().append_message_entry("1", Message{"1069", "验证码123456"_gbk, "T"});
  const int after = box.document()->characterCount() - 1;
  window().append_text("请填写号码！\r\n"_gbk);
  for (int position = after; position < box.document()->characterCount() - 1; ++position) {
    EXPECT_FALSE(is_marked(box, position)) << position;
  }
}

// End to end: a polled message with a code reaches the log marked.
TEST_F(CodeMarkTest, APolledMessageShowsItsCodeMarked) {
  PageServer site;
  site.set_page("/info/8613800000001.html",
                "<!--End Share--><div class=\"header-phone\">1069</div>"
                "<div class=\"msg-body\">【星河】您的验证码是 482913，5分钟内有效。</div>"
                "<div class=\"header-time\">2024-05-01 08:00:00</div><!--End Share-->");
  SiteUrls urls = this->urls();
  urls.base[0] = site.base_url();
  auto polled = std::make_unique<MainWindow>(urls);
  polled->show();
  polled->write_text("13800000001");
  const Text before = polled->log_text();
  QSignalSpy ticks(polled->时钟1, &QTimer::timeout);
  QTest::mouseClick(polled->按钮1, Qt::LeftButton);
  ASSERT_TRUE(ticks.wait(kTickBudgetMs));
  QTest::mouseClick(polled->按钮1, Qt::LeftButton);
  ASSERT_TRUE(wait_until([&] { return polled->log_text() != before; }));

  const Message message{"1069", "【星河】您的验证码是482913，5分钟内有效。"_gbk,
                        "2024-05-01 08:00:00"};
  EXPECT_EQ(polled->log_text(), before + message_entry("13800000001", message));
  const int at =
      static_cast<int>(polled->日志框->document()->toRawText().indexOf(QStringLiteral("482913")));
  ASSERT_GE(at, 0);
  EXPECT_EQ(marked_positions(*polled->日志框), span(at, 6));
}

}  // namespace
}  // namespace sms::test
