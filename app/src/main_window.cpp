// The window and its controls, the created handler and the close.

#include "app/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTextOption>
#include <QTimer>
#include <limits>
#include <utility>

#include "app/code_clipboard.h"
#include "app/desktop_notifications.h"
#include "app/history_dialog.h"
#include "app/log_box.h"
#include "app/number_list.h"
#include "app/run_inbox.h"
#include "app/worker_runs.h"
#include "gui_message_pump.h"
#include "history/history_writer.h"
#include "qt_text.h"
#include "sites/built_in_sites.h"
#include "sites/new_messages.h"
#include "stored_texts.h"

namespace sms {

namespace {

// Hands back the pointer it was given, still of its own type, so a control is created, named,
// placed and stored in one expression. The coordinates count from the top left corner of the
// parent passed to the control's constructor.
template <typename Control>
Control* place(Control* control, const char* name, int left, int top, int width, int height) {
  control->setObjectName(QString::fromUtf8(name));
  control->setGeometry(left, top, width, height);
  return control;
}

QRadioButton* make_radio_button(QWidget* window, const char* name, const char* caption, int left,
                                int top) {
  auto* button =
      place(new QRadioButton(QString::fromUtf8(caption), window), name, left, top, 56, 32);
  button->setAutoExclusive(true);  // the four siblings form one group
  return button;
}

QPushButton* make_push_button(QWidget* window, const char* name, const char* caption, int left,
                              int top, int width, int height) {
  auto* button =
      place(new QPushButton(QString::fromUtf8(caption), window), name, left, top, width, height);
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

// Black text on white, and no visible selection while the box lacks the
// focus.
void set_edit_box_colours(QWidget& box) {
  QPalette colours = box.palette();
  // A palette keeps separate colours for each group; base and text are set in all three, so the
  // box looks the same when it loses the focus or is disabled.
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    colours.setColor(group, QPalette::Base, Qt::white);
    colours.setColor(group, QPalette::Text, Qt::black);
  }
  // Highlight in the colours of plain text: the selection still exists but can't be seen.
  colours.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
  colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
  box.setPalette(colours);
}

}  // namespace

namespace {

// Slots count from 1 and the array from 0, so the definition and URL of slot 4 land at index 3.
WindowSites built_in_sites_at(const SiteUrls& urls) {
  WindowSites sites;
  for (int slot = 1; slot <= kInterfaceCount; ++slot) {
    sites.interfaces[static_cast<std::size_t>(slot - 1)] =
        ChosenSite{{built_in_definition(slot), urls.of(slot)}, BaseUrlSource::command_line};
  }
  return sites;
}

}  // namespace

// The four constructors with urls or sites all end in the private-style one that takes an optional
// bus; without a bus argument an empty optional travels on to DesktopNotifications.
MainWindow::MainWindow(SiteUrls urls, Settings settings, QWidget* parent)
    : MainWindow(built_in_sites_at(urls), std::move(settings), std::optional<QDBusConnection>{},
                 parent) {}

MainWindow::MainWindow(SiteUrls urls, Settings settings, const QDBusConnection& notification_bus,
                       QWidget* parent)
    : MainWindow(built_in_sites_at(urls), std::move(settings),
                 std::optional<QDBusConnection>{notification_bus}, parent) {}

MainWindow::MainWindow(WindowSites sites, Settings settings, QWidget* parent)
    : MainWindow(std::move(sites), std::move(settings), std::optional<QDBusConnection>{}, parent) {}

MainWindow::MainWindow(WindowSites sites, Settings settings,
                       const QDBusConnection& notification_bus, QWidget* parent)
    : MainWindow(std::move(sites), std::move(settings),
                 std::optional<QDBusConnection>{notification_bus}, parent) {}

MainWindow::MainWindow(WindowSites sites, Settings settings,
                       std::optional<QDBusConnection> notification_bus, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      sites_(std::move(sites)),
      settings_(std::move(settings)),
      inbox_(new RunInbox(this)),
      runs_(std::make_unique<WorkerRuns>()),
      fresh_messages_(std::make_unique<NewMessages>()),
      notifications_(new DesktopNotifications(std::move(notification_bus), this)),
      clipboard_(new CodeClipboard(this)) {
  // Decoding the stored texts calls the message pump; no event may run
  // before the window is whole.
  const GuiMessagePumpHold hold;
  // A fixed frame: the window cannot be resized or maximised.
  setFixedSize(kClientWidth, kClientHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
  }
  create_controls();
  set_up_history();
  on_created();
  install_gui_message_pump();
}

// A window can be destroyed without ever being closed, so the runs are ended here too, while the
// members and child controls that shut_down uses are still alive.
MainWindow::~MainWindow() {
  shut_down();
}

void MainWindow::create_controls() {
  单选框4 = make_radio_button(this, "单选框4", "接口4", 72, 40);
  按钮2 = make_push_button(this, "按钮2", "获取号码", 136, 8, 88, 56);
  单选框3 = make_radio_button(this, "单选框3", "接口3", 8, 40);
  单选框2 = make_radio_button(this, "单选框2", "接口2", 72, 8);
  单选框1 = make_radio_button(this, "单选框1", "接口1", 8, 8);
  单选框1->setChecked(true);

  时钟1 = new QTimer(this);
  时钟1->setObjectName(QStringLiteral("时钟1"));
  // Never early: the first tick comes a whole period after the start.
  时钟1->setTimerType(Qt::PreciseTimer);

  按钮1 = make_push_button(this, "按钮1", "获取信息", 416, 8, 56, 32);

  透明标签1 = place(new QLabel(QString::fromUtf8("号码："), this), "透明标签1", 240, 8, 48, 32);
  透明标签1->setAlignment(Qt::AlignCenter);
  透明标签1->setWordWrap(false);
  透明标签1->setAutoFillBackground(false);
  透明标签1->setFocusPolicy(Qt::NoFocus);
  QPalette label_colours = 透明标签1->palette();
  label_colours.setColor(QPalette::WindowText, Qt::black);
  透明标签1->setPalette(label_colours);

  手机号码框 = place(new QLineEdit(this), "手机号码框", 288, 8, 120, 32);
  手机号码框->setAlignment(Qt::AlignCenter);
  手机号码框->setMaxLength(std::numeric_limits<int>::max());
  set_edit_box_colours(*手机号码框);

  日志框 = place(new LogBox(this), "日志框", 240, 48, 232, 264);
  日志框->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  日志框->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  日志框->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  日志框->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  日志框->setTabChangesFocus(false);
  set_edit_box_colours(*日志框);

  超级列表框1 = place(new NumberList(this), "超级列表框1", 8, 72, 224, 240);

  connect(按钮2, &QPushButton::clicked, this, &MainWindow::on_number_fetch_clicked);
  connect(超级列表框1, &NumberList::left_clicked, this, &MainWindow::on_number_list_clicked);
  connect(按钮1, &QPushButton::clicked, this, &MainWindow::on_polling_toggle_clicked);
  超级列表框1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(超级列表框1, &QWidget::customContextMenuRequested, this,
          &MainWindow::on_number_list_menu);
  日志框->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(日志框, &QWidget::customContextMenuRequested, this, &MainWindow::on_log_box_menu);
  connect(时钟1, &QTimer::timeout, this, &MainWindow::on_polling_tick);
  connect(notifications_, &DesktopNotifications::copy_requested, this, &MainWindow::copy_code);
  connect(notifications_, &DesktopNotifications::unavailable, this,
          &MainWindow::say_notifications_unavailable);
}

void MainWindow::on_created() {
  set_caption(stored_caption());
  append_text(usage_text());
  // The line end is added here; usage_text brings its own.
  append_text(stored_feedback_line() + "\r\n");
}

void MainWindow::shut_down() {
  if (shut_down_) {
    return;
  }
  shut_down_ = true;
  set_period(0);
  inbox_->close();
  drop_waiting_rows();
  end_scan();
  // Every request of the window's runs fails at once, so the runs come to
  // their end within a fraction of a second.
  stop_.request_stop();
  runs_->close_and_wait();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  shut_down();
  event->accept();
}

}  // namespace sms
