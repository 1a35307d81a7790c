#pragma once

// "历史": every message the program kept, searched as --from matches
// (service, sender or content, case and width ignored; a whole number finds
// that number's messages), newest first: site, number, sender, content with
// its code in bold, the time the site wrote and when this program first
// saw it. A double-click (or Enter) on a row copies its code; a row's
// context menu puts its number into 手机号码框 and checks its site's radio
// button. The search runs off the window's thread on a reading connection
// of its own, so it never waits for a write. Window's thread only.

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "history/history_store.h"

class QLabel;
class QLineEdit;
class QTableWidget;
class QTimer;

namespace sms {

// What a search found, or why it found nothing.
struct HistorySearchResult {
  std::vector<HistoryEntry> entries{};  // newest first
  bool cut = false;                     // more matched than are shown
  std::optional<HistoryFault> fault{};
};

class HistoryDialog : public QDialog {
  Q_OBJECT

 public:
  // Starts a search for text (code page 936; "" everything); done is called
  // on the dialog's thread unless stop was requested first.
  using Search = std::function<void(const Text& text, std::stop_token stop,
                                    std::function<void(HistorySearchResult)> done)>;
  using Copy = std::function<void(const QString& code)>;
  // A row's number and its site's id, to be taken by the window.
  using Use = std::function<void(const Text& number, const std::string& site_id)>;

  static constexpr int kColumnCount = 6;
  // The most rows a search shows; the status says when more matched.
  static constexpr std::size_t kMostRows = 500;

  // Shows everything at once; a search follows each change of the field a
  // moment after the typing stops.
  HistoryDialog(Search searcher, Copy copy, Use use, QWidget* parent = nullptr);
  ~HistoryDialog() override;

  HistoryDialog(const HistoryDialog&) = delete;
  HistoryDialog& operator=(const HistoryDialog&) = delete;

  // Searches for the field's text now.
  void search();
  bool searching() const { return searching_; }

  // The controls, found by their objectNames in tests.
  QLineEdit* 历史搜索框 = nullptr;
  QTableWidget* 历史表格 = nullptr;
  QLabel* 历史状态标签 = nullptr;

 private:
  void show_result(unsigned search_number, const HistorySearchResult& result);
  void copy_row_code(int row);
  void on_table_menu(const QPoint& position);

  Search search_;
  Copy copy_;
  Use use_;
  QTimer* typing_pause_ = nullptr;
  std::stop_source search_stop_;
  unsigned searches_ = 0;  // a result of an earlier search than the last is dropped
  bool searching_ = false;
  // Each row's number and site id, by row.
  std::vector<std::pair<Text, std::string>> row_numbers_;
};

}  // namespace sms
