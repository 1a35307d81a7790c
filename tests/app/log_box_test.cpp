// Appending to 日志框 while the user works in it.

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include "text/codepage.h"
#include "window_test_support.h"

namespace sms::test {
namespace {

using namespace literals;

using LogBoxTest = WindowTest;

// Where the user's caret and selection are when the append comes, as offsets
// into the start-up log (negative: from its end).
struct UserCursor {
  const char* name;
  int anchor;
  int position;
};

class AppendWhileUserSelects : public WindowTest,
                               public ::testing::WithParamInterface<UserCursor> {};

int resolve(int offset, int length) {
  return offset < 0 ? length + offset : offset;
}

TEST_P(AppendWhileUserSelects, TextLandsWholeAtTheEndAndTheSelectionStays) {
  QPlainTextEdit& box = *window().日志框;
  box.setFocus();
  const Text before = window().log_text();
  const int length = box.document()->characterCount() - 1;
  const int anchor = resolve(GetParam().anchor, length);
  const int position = resolve(GetParam().position, length);
  QTextCursor cursor(box.document());
  cursor.setPosition(anchor);
  cursor.setPosition(position, QTextCursor::KeepAnchor);
  box.setTextCursor(cursor);
  const QString selected = box.textCursor().selectedText();

  const Text entry = "手机号码：\r\n13800000000\r\n----------------\r\n\r\n"_gbk;
  window().append_text(entry);

  EXPECT_EQ(window().log_text(), before + entry);
  EXPECT_EQ(box.textCursor().anchor(), anchor);
  EXPECT_EQ(box.textCursor().position(), position);
  EXPECT_EQ(box.textCursor().selectedText(), selected);
  EXPECT_EQ(box.verticalScrollBar()->value(), box.verticalScrollBar()->maximum());
}

INSTANTIATE_TEST_SUITE_P(Cursors, AppendWhileUserSelects,
                         ::testing::Values(UserCursor{"CaretInTheMiddle", 10, 10},
                                           UserCursor{"CaretAtTheStart", 0, 0},
                                           UserCursor{"SelectionInTheMiddle", 3, 20},
                                           UserCursor{"SelectionMadeBackwards", 20, 3},
                                           UserCursor{"SelectionUpToTheEnd", -6, -1},
                                           UserCursor{"SelectionOfEverything", 0, -1}),
                         [](const ::testing::TestParamInfo<UserCursor>& row) {
                           return row.param.name;
                         });

TEST_F(LogBoxTest, CaretAtTheEndFollowsTheEnd) {
  QPlainTextEdit& box = *window().日志框;
  box.moveCursor(QTextCursor::End);
  window().append_text("one line\r\n"_gbk);
  EXPECT_TRUE(box.textCursor().atEnd());
}

TEST_F(LogBoxTest, TheBoxScrollsToShowItsEnd) {
  QPlainTextEdit& box = *window().日志框;
  box.moveCursor(QTextCursor::Start);
  for (int line = 0; line < 60; ++line) {
    window().append_text("信息内容：\r\n"_gbk);
  }
  const QScrollBar& bar = *box.verticalScrollBar();
  EXPECT_GT(bar.maximum(), 0);
  EXPECT_EQ(bar.value(), bar.maximum());
  // The caret the user left at the start stays there.
  EXPECT_EQ(box.textCursor().position(), 0);
}

TEST_F(LogBoxTest, TypedTextStaysAndUndoNeverTakesBackAnAppend) {
  QPlainTextEdit& box = *window().日志框;
  box.setFocus();
  box.moveCursor(QTextCursor::End);
  const Text start = window().log_text();

  QTest::keyClicks(&box, "abc");
  window().append_text("X\r\n"_gbk);
  EXPECT_EQ(window().log_text(), start + "abcX\r\n");

  QTest::keyClicks(&box, "def");
  EXPECT_EQ(window().log_text(), start + "abcX\r\ndef");

  // Undo takes back the typing after the append, and nothing before it.
  QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(window().log_text(), start + "abcX\r\n");
  QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(window().log_text(), start + "abcX\r\n");

  // Typing with no append in between undoes as usual.
  QTest::keyClicks(&box, "ghi");
  QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(window().log_text(), start + "abcX\r\n");
}

TEST_F(LogBoxTest, EnterTypesALineBreakThatReadsBackAsCrLf) {
  QPlainTextEdit& box = *window().日志框;
  box.setFocus();
  box.moveCursor(QTextCursor::End);
  const Text start = window().log_text();
  QTest::keyClicks(&box, "a");
  QTest::keyClick(&box, Qt::Key_Return);
  QTest::keyClicks(&box, "b");
  EXPECT_EQ(window().log_text(), start + "a\r\nb");
}

struct LineBreakCase {
  const char* name;
  const char* written;
  const char* read_back;
  int paragraphs_added;
};

class LogLineBreaks : public WindowTest, public ::testing::WithParamInterface<LineBreakCase> {};

TEST_P(LogLineBreaks, EveryLineBreakIsAParagraphAndReadsBackAsCrLf) {
  QPlainTextEdit& box = *window().日志框;
  const Text start = window().log_text();
  const int blocks = box.blockCount();
  window().append_text(GetParam().written);
  EXPECT_EQ(window().log_text(), start + GetParam().read_back);
  EXPECT_EQ(box.blockCount() - blocks, GetParam().paragraphs_added);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LogLineBreaks,
    ::testing::Values(LineBreakCase{"CrLf", "a\r\nb\r\n", "a\r\nb\r\n", 2},
                      LineBreakCase{"CrLfTwiceIsAnEmptyLine", "a\r\n\r\n", "a\r\n\r\n", 2},
                      LineBreakCase{"LoneLf", "a\nb", "a\r\nb", 1},
                      LineBreakCase{"LoneCr", "a\rb", "a\r\nb", 1},
                      LineBreakCase{"NoBreak", "ab", "ab", 0}),
    [](const ::testing::TestParamInfo<LineBreakCase>& row) { return row.param.name; });

TEST_F(LogBoxTest, CodePage936TextsRoundTrip) {
  const Text start = window().log_text();
  // Full-width colon and space, a double-byte letter and the euro sign.
  const Text text = "信息时间："_gbk +
                    "\xA1\xA1"
                    "2024-05-01 08:30:05 \x80 \xA3\xC1\r\n";
  window().append_text(text);
  EXPECT_EQ(window().log_text(), start + text);
  EXPECT_TRUE(window().日志框->toPlainText().endsWith(
      QString::fromUtf8("信息时间：\u30002024-05-01 08:30:05 € Ａ\n")));
}

}  // namespace
}  // namespace sms::test
