#pragma once

// The program's one window: four radio buttons choose the interface, 按钮2
// fills the number list, a click on a row copies its number into the phone
// box, 按钮1 turns polling on and off, and every tick of 时钟1 appends the
// number's latest message to the log.
//
// Everything here runs on the window's thread. Site runs go on worker
// threads of their own and hand their results to the window through a
// RunInbox; the window owns their stop.

#include <QDBusConnection>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "settings/settings.h"
#include "sites/number_scan.h"
#include "sites/results.h"
#include "sites/site_catalog.h"
#include "sites/site_sessions.h"
#include "sites/site_urls.h"
#include "sites/slow_down_waits.h"
#include "text/types.h"

class QCloseEvent;
class QLabel;
class QPoint;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeWidgetItem;

namespace sms {

class CodeClipboard;
class HistoryDialog;
class HistoryWriter;
class DesktopNotifications;
class NewMessages;
class LogBox;
class NumberList;
class RunInbox;
class WorkerRuns;

// A row of the number list as the list shows it: 序号, 国家, 手机号码.
using ListRowTexts = std::array<QString, 3>;

// What the window's runs go to: the site each radio button picks, with its
// base URL.
struct WindowSites {
  std::array<ChosenSite, kInterfaceCount> interfaces;  // by slot: [0] is 接口1
  // Said once in the log when a site on the build's loopback default gets no
  // connection (sample_sites_hint.h); "" never.
  Text sample_sites_hint;
};

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // Client area; the outer size adds the frame of the window system.
  static constexpr int kClientWidth = 478;
  static constexpr int kClientHeight = 319;
  static constexpr int kPollingPeriodMs = 4000;

  // sites: the site of each radio button (in the program: the definitions,
  // the settings file and the build's defaults; see window_start.h).
  // settings: the proxy of every request and what becomes of a fresh
  // verification code. Notifications go to the session bus, or to the
  // service on notification_bus.
  MainWindow(WindowSites sites, Settings settings, QWidget* parent = nullptr);
  MainWindow(WindowSites sites, Settings settings, const QDBusConnection& notification_bus,
             QWidget* parent = nullptr);
  // The built-in interfaces at urls.
  explicit MainWindow(SiteUrls urls, Settings settings = {}, QWidget* parent = nullptr);
  MainWindow(SiteUrls urls, Settings settings, const QDBusConnection& notification_bus,
             QWidget* parent = nullptr);
  ~MainWindow() override;

  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The controls, in the order they are created (which is also the tab
  // order); each one's objectName is its member name.
  QRadioButton* 单选框4 = nullptr;
  QPushButton* 按钮2 = nullptr;
  QRadioButton* 单选框3 = nullptr;
  QRadioButton* 单选框2 = nullptr;
  QRadioButton* 单选框1 = nullptr;
  QTimer* 时钟1 = nullptr;
  QPushButton* 按钮1 = nullptr;
  QLabel* 透明标签1 = nullptr;
  QLineEdit* 手机号码框 = nullptr;
  LogBox* 日志框 = nullptr;
  NumberList* 超级列表框1 = nullptr;

  // ---- Control operations. Window's thread only; texts are code page 936.

  // 日志框: appends the text whole at the very end, whatever the caret or
  // selection, keeps the user's selection, records nothing for undo and
  // scrolls to the end. Every line break becomes a paragraph of the box.
  void append_text(const Text& text);
  // 日志框's whole text, each line break read back as CR LF.
  Text log_text() const;
  // A message entry: appended as append_text does, with the one-time code of
  // the message's content, if it holds one, marked where it stands.
  void append_message_entry(const Text& phone_number, const Message& message);

  // 手机号码框.
  Text read_text() const;
  void write_text(const Text& text);

  // 按钮1.
  Text read_caption() const;
  void write_caption(const Text& text);

  // 单选框1 .. 单选框4 by interface number.
  bool is_checked(int interface_number) const;

  // 时钟1: above 0 starts the timer or restarts it with the new period (first
  // tick one period later); 0 or less stops it; the period it already has
  // changes nothing. period() is 0 while the timer is stopped.
  void set_period(int milliseconds);
  int period() const;

  // The title bar.
  void set_caption(const Text& text);

  // 超级列表框1, rows and columns from 0.
  void clear_rows();
  // Inserts a row at position (a negative position or one past the end
  // appends) with the text of column 0; returns the new row's index.
  int insert_row(int position, const Text& first_cell);
  // Inserts whole rows at position, in their order, at a cost in proportion
  // to their number.
  void insert_rows(int position, std::span<const ListRowTexts> rows);
  void set_cell_text(int row, int column, const Text& text);
  Text cell_text(int row, int column) const;
  // Indices of the selected rows, ascending.
  std::vector<int> selected_rows() const;

  // Runs still going (they end on their own; the close waits for them).
  int running_runs() const;

  // Rows of a number run still waiting to go into the list (a long list goes
  // in a slice at a time, so the window stays responsive).
  int rows_waiting() const;

  // "查看全部短信": opens a dialog with every message on the page of
  // phone_number at the site radio button interface_number picks, and loads
  // it. The context menus of 超级列表框1 and 日志框 offer it.
  void show_inbox(int interface_number, const Text& phone_number);

  // "历史" (the log's context menu, Ctrl+H): opens the dialog that searches
  // the history, or brings the one open to the front.
  void show_history();
  // "检查这些号码": reads the page of every number on the list at the site
  // radio button interface_number picks, and fills the list's columns
  // "最近短信" and "已收到" row by row as the pages arrive. A new number
  // fetch, another scan or closing the window ends it. The context menu of
  // 超级列表框1 offers it.
  void scan_listed_numbers(int interface_number);
  // A scan still going.
  bool scanning() const;

  // Ends the window's work: stops polling, drops every result still on its
  // way, stops the window's own requests in flight and waits for every run.
  // Requests of anyone else in the process go on. Called when the window
  // closes; calling it again does nothing.
  void shut_down();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  MainWindow(WindowSites sites, Settings settings, std::optional<QDBusConnection> notification_bus,
             QWidget* parent);

  void create_controls();
  void on_created();

  // The four bound handlers besides the created one.
  void on_number_fetch_clicked();
  void on_number_list_clicked();
  void on_polling_toggle_clicked();
  void on_polling_tick();
  // The context menus: the list's, and the log's standard one with ours.
  void on_number_list_menu(const QPoint& position);
  void on_log_box_menu(const QPoint& position);

  // The first checked radio button in the order 1..4, or 0.
  int checked_interface() const;
  // The site radio button 1..4 picks.
  const ChosenSite& slot_site(int interface_number) const;
  void start_number_run(int interface_number);
  void start_message_run(int interface_number, const Text& phone_number);
  // What every run of the window goes with: its stop, the proxy, the
  // sessions of the sites.
  RunOptions run_options() const;

  // What a polling tick asked for: the tick's place in the order of the
  // ticks, the interface and the number whose page it fetches.
  struct MessagePoll {
    unsigned long long serial = 0;
    int interface_number = 0;
    Text phone_number;
  };

  // Results of worker runs, arriving on the window's thread. wants_hint: the
  // run failed as sample_sites_hint_applies() says.
  void show_number_result(std::vector<ListRowTexts> rows, const std::vector<Text>& lines,
                          unsigned list_generation, bool wants_hint);
  void show_message_result(const MessagePoll& poll, const MessageRunResult& result,
                           bool wants_hint);
  void say_sample_sites_hint(bool wants_hint);
  // Whether a message run's result may still go into the log: not when the
  // result of a later tick is there already.
  bool take_turn(const MessagePoll& poll);

  // The records of a page just logged: each one new since polling started
  // that holds a code from whom the settings wait for is notified and copied
  // as they say, the oldest first.
  void deliver_fresh_codes(const MessagePoll& poll, const MessageRunResult& result);
  void deliver_code(const Text& phone_number, const Message& message);
  // Loads a number's page for a dialog, on a worker run the window owns:
  // done gets the result on the window's thread, unless stop or the window's
  // own stop was requested first.
  void start_page_load(int interface_number, const Text& phone_number, std::stop_token stop,
                       std::function<void(MessageRunResult)> done);
  void copy_code(const QString& code);
  // The history: Ctrl+H, and every page read for a number handed to the
  // writer (made at the first page), unless the settings keep none.
  void set_up_history();
  void keep_in_history(const MessageRunResult& result, const Text& phone_number);
  void say_notifications_unavailable(const QString& reason);
  // A scan's news, on the window's thread: a number's page read, the scan
  // over. Nothing of a scan ended before shows.
  void show_scanned_number(unsigned scan, const NumberScan& number);
  void show_scan_over(unsigned scan, int interface_number, std::size_t unanswered,
                      std::size_t recent);
  // Stops the scan going, if any; its rows show nothing more.
  void end_scan();
  // Puts the next slice of the waiting rows into the list.
  void insert_waiting_rows();
  void drop_waiting_rows();

  WindowSites sites_;
  Settings settings_;
  bool sample_sites_hint_said_ = false;
  RunInbox* inbox_ = nullptr;
  std::unique_ptr<WorkerRuns> runs_;
  // Stops the window's own runs, and no one else's.
  std::stop_source stop_;
  // The cookies of the sites that keep a session, for the window's life.
  std::shared_ptr<SiteSessions> sessions_ = std::make_shared<SiteSessions>();
  // The sites that asked to be asked later: no tick polls them till then.
  SlowDownWaits slow_downs_;
  // Counts the number fetches: rows of a run started before the latest
  // fetch cleared the list are not shown.
  unsigned list_generation_ = 0;
  // The rows of the latest number run, and how many of them are in the list
  // so far (the first ones, at the top).
  std::vector<ListRowTexts> waiting_rows_;
  std::size_t rows_inserted_ = 0;
  // The message runs started so far, and the latest of them whose result
  // went into the log.
  unsigned long long message_polls_ = 0;
  unsigned long long last_poll_shown_ = 0;
  // The scans started so far (the latest one's rows are shown), its stop,
  // and the list's rows by their place in it.
  unsigned scans_ = 0;
  std::stop_source scan_stop_;
  bool scanning_ = false;
  std::vector<QTreeWidgetItem*> scanned_rows_;
  // Fresh codes and where they go.
  std::unique_ptr<NewMessages> fresh_messages_;
  bool said_records_cut_ = false;  // since polling started
  DesktopNotifications* notifications_ = nullptr;
  CodeClipboard* clipboard_ = nullptr;
  bool said_notifications_unavailable_ = false;
  bool shut_down_ = false;
  std::unique_ptr<HistoryWriter> history_writer_;
  bool history_place_said_ = false;
  QPointer<HistoryDialog> history_dialog_;
};

}  // namespace sms
