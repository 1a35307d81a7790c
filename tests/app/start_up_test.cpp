// The window as it opens: texts, controls, places and frame.

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/number_list.h"
#include "text/codepage.h"
#include "text/message_pump.h"
#include "web/http_request.h"
#include "window_test_support.h"

namespace sms::test {
namespace {

using namespace literals;

using StartUpTest = WindowTest;

TEST_F(StartUpTest, CaptionAndLogHoldTheStartUpTexts) {
  EXPECT_EQ(window().windowTitle(), QString::fromUtf8("【岚汐】免费验证码接收 V1.0"));

  const Text expected_log =
      "软件使用说明：\r\n"
      "选择接口，点击获取手机号码，等手机号码加载完成，点击你要获取短信的手机号码，"
      "会自动加入到手机号码框里，再点击获取短信即可。\r\n"
      "软件问题请加2群反馈：246813579\r\n"_gbk;
  EXPECT_EQ(window().log_text(), expected_log);
  // Three lines, each its own paragraph, and an empty last one after the
  // final CR LF.
  EXPECT_EQ(window().日志框->blockCount(), 4);
  // The control itself holds Unicode text with a bare LF between paragraphs, whereas log_text()
  // gives the same text as GBK bytes with CR LF.
  EXPECT_EQ(window().日志框->toPlainText(),
            QString::fromUtf8("软件使用说明：\n"
                              "选择接口，点击获取手机号码，等手机号码加载完成，点击你要获取短信的"
                              "手机号码，会自动加入到手机号码框里，再点击获取短信即可。\n"
                              "软件问题请加2群反馈：246813579\n"));
}

TEST_F(StartUpTest, InterfaceOneCheckedPollingOffListAndBoxEmpty) {
  EXPECT_TRUE(window().单选框1->isChecked());
  EXPECT_FALSE(window().单选框2->isChecked());
  EXPECT_FALSE(window().单选框3->isChecked());
  EXPECT_FALSE(window().单选框4->isChecked());
  for (int n = 1; n <= 4; ++n) {
    // is_checked() counts interfaces from 1, and its answer has to agree with the four buttons
    // asked directly above.
    EXPECT_EQ(window().is_checked(n), n == 1) << n;
  }

  EXPECT_EQ(window().按钮1->text(), QString::fromUtf8("获取信息"));
  EXPECT_EQ(window().read_caption(), "获取信息"_gbk);
  EXPECT_EQ(window().按钮2->text(), QString::fromUtf8("获取号码"));
  EXPECT_FALSE(window().时钟1->isActive());
  // An idle timer reads as period 0, not as the polling period it will get later.
  EXPECT_EQ(window().period(), 0);

  EXPECT_TRUE(window().手机号码框->text().isEmpty());
  EXPECT_EQ(window().超级列表框1->topLevelItemCount(), 0);
}

// One expected control: name is the object name to look up, kind a Qt class it must be or derive
// from, and geometry its place relative to the window. A null text means the text is not compared,
// while "" means it has to be empty.
struct ControlPlace {
  const char* name;
  const char* kind;
  QRect geometry;
  const char* text;
};

// The controls reach to x = 416 + 56 = 472 on the right and y = 72 + 240 = 312 at the bottom. With
// the margin of 6 that the test asks for, the client area has to be at least 478 by 318.
const std::vector<ControlPlace> kControlPlaces = {
    {"单选框4", "QRadioButton", {72, 40, 56, 32}, "接口4"},
    {"按钮2", "QPushButton", {136, 8, 88, 56}, "获取号码"},
    {"单选框3", "QRadioButton", {8, 40, 56, 32}, "接口3"},
    {"单选框2", "QRadioButton", {72, 8, 56, 32}, "接口2"},
    {"单选框1", "QRadioButton", {8, 8, 56, 32}, "接口1"},
    {"按钮1", "QPushButton", {416, 8, 56, 32}, "获取信息"},
    {"透明标签1", "QLabel", {240, 8, 48, 32}, "号码："},
    {"手机号码框", "QLineEdit", {288, 8, 120, 32}, ""},
    {"日志框", "QPlainTextEdit", {240, 48, 232, 264}, nullptr},
    {"超级列表框1", "QTreeWidget", {8, 72, 224, 240}, nullptr},
};

// These widgets have no common base class with a text() of its own, so the casts pick the right
// one. QAbstractButton covers push buttons and radio buttons alike. Other kinds give an empty
// string, and their table rows carry a null text so that it is not compared.
QString text_of(const QWidget& control) {
  if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) {
    return button->text();
  }
  if (const auto* label = qobject_cast<const QLabel*>(&control)) {
    return label->text();
  }
  if (const auto* line = qobject_cast<const QLineEdit*>(&control)) {
    return line->text();
  }
  return {};
}

TEST_F(StartUpTest, EveryControlHasItsKindPlaceSizeAndText) {
  for (const ControlPlace& place : kControlPlaces) {
    SCOPED_TRACE(place.name);
    const auto* control = window().findChild<QWidget*>(QString::fromUtf8(place.name));
    // The pointer is used right below, so a missing control ends the whole test here; the trace
    // names the control that was being looked for.
    ASSERT_NE(control, nullptr);
    // inherits() accepts derived classes too, so the number list passes as a QTreeWidget although
    // it is a NumberList.
    EXPECT_TRUE(control->inherits(place.kind)) << control->metaObject()->className();
    EXPECT_EQ(control->geometry(), place.geometry);
    EXPECT_EQ(control->parentWidget(), &window());
    EXPECT_TRUE(control->isVisible());
    EXPECT_TRUE(control->isEnabled());
    if (place.text != nullptr) {
      EXPECT_EQ(text_of(*control), QString::fromUtf8(place.text));
    }
    // Everything keeps a margin inside the client area.
    EXPECT_GE(window().width() - control->geometry().right() - 1, 6);
    // QRect::bottom() is y + height - 1, hence the extra 1: for a control at y = 72 with height
    // 240 it is 311, and the gap is the window height minus 312.
    EXPECT_GE(window().height() - control->geometry().bottom() - 1, 6);
  }
  const auto* timer = window().findChild<QTimer*>(QStringLiteral("时钟1"));
  ASSERT_NE(timer, nullptr);
  // The name and the member have to lead to the same object.
  EXPECT_EQ(timer, window().时钟1);
}

TEST_F(StartUpTest, ControlPropertiesMatchTheWindowDefinition) {
  MainWindow& w = window();
  for (QRadioButton* radio : {w.单选框1, w.单选框2, w.单选框3, w.单选框4}) {
    // Radio buttons with this property and the same parent uncheck one another without a
    // QButtonGroup.
    EXPECT_TRUE(radio->autoExclusive());
  }
  for (QPushButton* button : {w.按钮1, w.按钮2}) {
    EXPECT_FALSE(button->isDefault());
    // Both properties let the Enter key press a button in a dialog, so both have to be off.
    EXPECT_FALSE(button->autoDefault());
  }

  EXPECT_EQ(w.透明标签1->alignment(), Qt::AlignCenter);
  EXPECT_FALSE(w.透明标签1->autoFillBackground());
  EXPECT_FALSE(w.透明标签1->wordWrap());
  EXPECT_EQ(w.透明标签1->palette().color(QPalette::WindowText), QColor(Qt::black));

  EXPECT_EQ(w.手机号码框->alignment(), Qt::AlignCenter);
  EXPECT_FALSE(w.手机号码框->isReadOnly());
  EXPECT_TRUE(w.手机号码框->hasFrame());
  // A QLineEdit stops at 32767 characters by default; the limit has to have been raised beyond
  // 1048576.
  EXPECT_GT(w.手机号码框->maxLength(), 1 << 20);

  EXPECT_FALSE(w.日志框->isReadOnly());
  EXPECT_EQ(w.日志框->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(w.日志框->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(w.日志框->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  // Zero means no limit, so the log does not drop its oldest paragraphs as it grows.
  EXPECT_EQ(w.日志框->maximumBlockCount(), 0);

  // The casts give the braced list one element type; the compiler cannot deduce one from three
  // different pointer types.
  for (QWidget* box : {static_cast<QWidget*>(w.手机号码框), static_cast<QWidget*>(w.日志框),
                       static_cast<QWidget*>(w.超级列表框1)}) {
    EXPECT_EQ(box->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(box->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::black));
  }
  // The edit boxes hide their selection while they lack the focus.
  for (QWidget* box : {static_cast<QWidget*>(w.手机号码框), static_cast<QWidget*>(w.日志框)}) {
    const QPalette& colours = box->palette();
    // An inactive selection takes the colours of unselected text, background and letters both,
    // which makes it invisible without clearing it.
    EXPECT_EQ(colours.color(QPalette::Inactive, QPalette::Highlight),
              colours.color(QPalette::Inactive, QPalette::Base));
    EXPECT_EQ(colours.color(QPalette::Inactive, QPalette::HighlightedText),
              colours.color(QPalette::Inactive, QPalette::Text));
  }
}

TEST_F(StartUpTest, NumberListHasItsThreeColumnsAndNoSorting) {
  const NumberList& list = *window().超级列表框1;
  ASSERT_EQ(list.columnCount(), 3);
  const struct {
    const char* caption;
    int width;
    Qt::Alignment alignment;
  } columns[] = {{"序号", 50, Qt::AlignLeft | Qt::AlignVCenter},
                 {"国家", 50, Qt::AlignCenter},
                 {"手机号码", 120, Qt::AlignCenter}};
  for (int column = 0; column < 3; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(list.headerItem()->text(column), QString::fromUtf8(columns[column].caption));
    EXPECT_EQ(list.columnWidth(column), columns[column].width);
    EXPECT_EQ(Qt::Alignment(list.headerItem()->textAlignment(column)), columns[column].alignment);
  }
  EXPECT_FALSE(list.isHeaderHidden());
  // With stretching on, the last column would fill the leftover width and not keep its 120 pixels.
  EXPECT_FALSE(list.header()->stretchLastSection());
  // Rows have to stay in the order in which they were added.
  EXPECT_FALSE(list.isSortingEnabled());
  EXPECT_FALSE(list.rootIsDecorated());
  EXPECT_EQ(list.selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(list.editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(StartUpTest, FixedFrameWithMinimiseButCentredAndWithoutMaximise) {
  const MainWindow& w = window();
  EXPECT_TRUE(w.isWindow());
  EXPECT_EQ(w.size(), QSize(MainWindow::kClientWidth, MainWindow::kClientHeight));
  // Equal minimum and maximum sizes are what keeps the window from being resized.
  EXPECT_EQ(w.minimumSize(), w.size());
  EXPECT_EQ(w.maximumSize(), w.size());

  const Qt::WindowFlags flags = w.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));

  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QPoint offset = w.geometry().center() - screen.center();
  // The distances in x and y are added, so one pixel off in each direction still passes. That
  // leaves room for the rounding of the centre when a width or height is even.
  EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();

  EXPECT_EQ(w.font(), QApplication::font());
}

TEST_F(StartUpTest, TabOrderFollowsTheOrderOfCreationWithoutTheLabel) {
  MainWindow& w = window();
  const std::vector<QWidget*> created = {w.单选框4, w.按钮2,      w.单选框3,   w.单选框2,
                                         w.单选框1, w.按钮1,      w.透明标签1, w.手机号码框,
                                         w.日志框,  w.超级列表框1};
  std::vector<QWidget*> chain;
  // The focus chain is a ring, so the walk ends when it comes back to the window.
  for (QWidget* widget = w.nextInFocusChain(); widget != &w; widget = widget->nextInFocusChain()) {
    // Scrolling widgets bring inner widgets of their own, such as viewports, into the chain; only
    // direct children of the window are compared.
    if (widget->parentWidget() == &w) {
      chain.push_back(widget);
    }
  }
  EXPECT_EQ(chain, created);

  // The label does have a place in the chain above, but without a focus policy the Tab key passes
  // over it.
  EXPECT_EQ(w.透明标签1->focusPolicy(), Qt::NoFocus);
  for (QWidget* control : {static_cast<QWidget*>(w.按钮2), static_cast<QWidget*>(w.按钮1),
                           static_cast<QWidget*>(w.手机号码框), static_cast<QWidget*>(w.日志框),
                           static_cast<QWidget*>(w.超级列表框1)}) {
    EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus) << control->objectName().toStdString();
  }
  // The radio group is one tab stop (the member that last had the focus);
  // the arrow keys move within the group.
  int radio_tab_stops = 0;
  for (QWidget* radio : {w.单选框1, w.单选框2, w.单选框3, w.单选框4}) {
    EXPECT_TRUE(radio->focusPolicy() & Qt::ClickFocus);
    radio_tab_stops += (radio->focusPolicy() & Qt::TabFocus) != 0 ? 1 : 0;
  }
  EXPECT_EQ(radio_tab_stops, 1);
}

TEST_F(StartUpTest, MessagePumpRunsTheEventsWaitingOnTheWindowsThread) {
  int runs = 0;
  // A queued call becomes a posted event even though the window lives on this very thread, so the
  // lambda waits until the pump runs it.
  QMetaObject::invokeMethod(
      &window(),
      [&runs] {
        ++runs;
        message_pump();  // from inside the pump: does not nest
      },
      Qt::QueuedConnection);
  message_pump();
  EXPECT_EQ(runs, 1);

  // Other threads have no pump: it does nothing there.
  QMetaObject::invokeMethod(
      &window(), [&runs] { ++runs; }, Qt::QueuedConnection);
  // The join makes sure the other thread's call is over before the count is read. The event is
  // still waiting then, and the pump on this thread takes the count from 1 to 2.
  std::thread([] { message_pump(); }).join();
  EXPECT_EQ(runs, 1);
  message_pump();
  EXPECT_EQ(runs, 2);
}

TEST_F(StartUpTest, BuildingAWindowRunsNoEventUntilItIsWhole) {
  // The window under construction decodes its stored texts, which calls the
  // pump; events waiting then stay waiting until the window is built.
  int runs = 0;
  // The event belongs to the first window, which is already complete. A pump that ran events
  // during the second window's construction would deliver it and leave runs at 1.
  QMetaObject::invokeMethod(
      &window(), [&runs] { ++runs; }, Qt::QueuedConnection);
  const auto second = std::make_unique<MainWindow>(urls());
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(second->log_text(), window().log_text());  // built as the first one was

  message_pump();  // once built, the pump runs them as before
  EXPECT_EQ(runs, 1);
}

TEST_F(StartUpTest, RadioButtonsFormOneGroup) {
  QTest::mouseClick(window().单选框3, Qt::LeftButton);
  EXPECT_TRUE(window().is_checked(3));
  EXPECT_FALSE(window().is_checked(1));
  // A click on the checked one leaves it checked.
  QTest::mouseClick(window().单选框3, Qt::LeftButton);
  EXPECT_TRUE(window().is_checked(3));
  int checked = 0;
  for (int n = 1; n <= 4; ++n) {
    checked += window().is_checked(n) ? 1 : 0;
  }
  // Counting all four also rules out that button 2 or 4 is checked along with button 3.
  EXPECT_EQ(checked, 1);
}

// Linux lists the files mapped into the process in /proc/self/maps, so a loaded shared library
// shows up there by its path. Where the file cannot be opened, the loop does not run and the
// answer is false.
bool libcurl_loaded() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libcurl") != std::string::npos) {
      return true;
    }
  }
  return false;
}

// libcurl and the libraries it brings (TLS among them) are some megabytes the
// window does not need until its first run: the first request loads them.
// Checked in a process of its own, so that no earlier test has loaded them.
TEST(StartUpMemory, LibcurlIsLoadedByTheFirstRequestNotByTheWindow) {
  // In this style the test program is started afresh for the child process. A plain fork would
  // inherit the libraries that earlier tests had already loaded.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit status tells the outcomes apart: 1 when the window alone had already loaded libcurl,
  // 2 when even the request did not, and 0 when the request was what loaded it. The inner block
  // destroys the window before the request is made.
  EXPECT_EXIT(
      {
        {
          MainWindow opened(SiteUrls{{"http://127.0.0.1:9", "http://127.0.0.1:9",
                                      "http://127.0.0.1:9", "http://127.0.0.1:9"}});
          opened.show();
          QApplication::processEvents();
          if (libcurl_loaded()) {
            // _Exit ends the child without running destructors or exit handlers, so the teardown
            // of Qt cannot alter the status.
            std::_Exit(1);
          }
        }
        http_request("http://127.0.0.1:9/", {.timeout_seconds = 1});
        std::_Exit(libcurl_loaded() ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace sms::test
