#pragma once

// "查看全部短信": every message on a number's page, as the site lists it,
// newest first: sender, content with its code in bold, time and service. A
// double-click (or Enter) on a row copies its code; "刷新" loads the page
// again; closing the dialog stops a load still going. Window's thread only.

#include <QDialog>
#include <QString>
#include <functional>
#include <stop_token>

#include "sites/results.h"

class QCloseEvent;
class QLabel;
class QPushButton;
class QTableWidget;

namespace sms {

class InboxDialog : public QDialog {
  Q_OBJECT

 public:
  // Starts loading the page; done is called back on the dialog's thread with
  // the result, unless the stop was requested first. The window runs the
  // load and owns its thread.
  using Load =
      std::function<void(std::stop_token stop, std::function<void(MessageRunResult)> done)>;
  // Puts a code on the clipboard.
  using Copy = std::function<void(const QString& code)>;

  static constexpr int kColumnCount = 4;

  // title names the number and its site; the page is loaded at once.
  InboxDialog(const QString& title, Load load, Copy copy, QWidget* parent = nullptr);
  ~InboxDialog() override;

  InboxDialog(const InboxDialog&) = delete;
  InboxDialog& operator=(const InboxDialog&) = delete;

  // Loads the page again; a load still going is stopped and its result
  // dropped.
  void reload();
  bool loading() const { return loading_; }

  // The controls, found by their objectNames in tests.
  QTableWidget* 短信表格 = nullptr;
  QPushButton* 刷新按钮 = nullptr;
  QLabel* 状态标签 = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void show_result(unsigned load_number, const MessageRunResult& result);
  void copy_row_code(int row);
  void stop_loading();

  Load load_;
  Copy copy_;
  std::stop_source load_stop_;
  unsigned loads_ = 0;  // a result of an earlier load than the last is dropped
  bool loading_ = false;
};

}  // namespace sms
