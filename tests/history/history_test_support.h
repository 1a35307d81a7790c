#pragma once

// What the history's tests share: pages made of messages written in UTF-8,
// and a look at the file with SQLite's own API.

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "history/history_store.h"
#include "text/codepage.h"

namespace sms::test {

inline HistoryMessage message(const std::string& source, const std::string& content,
                              const std::string& time = "2024-05-01 08:30:05") {
  return {utf8_to_ansi(source), utf8_to_ansi(content), utf8_to_ansi(time)};
}

inline HistoryPage page(std::vector<HistoryMessage> messages,
                        const std::string& number = "17012345678",
                        const std::string& site_id = "interface1",
                        HistoryClock::time_point seen = HistoryClock::now()) {
  return {site_id, site_id == "interface1" ? "接口1" : site_id, utf8_to_ansi(number),
          std::move(messages), seen};
}

inline std::unique_ptr<HistoryStore> open_store(const std::filesystem::path& file,
                                                HistoryOptions options = {}) {
  HistoryStore::Opened opened = HistoryStore::open(file, options);
  if (!opened.store) {
    ADD_FAILURE() << "the history did not open: " << opened.fault->english;
  }
  return std::move(opened.store);
}

// A connection of the test's own, beside the store's.
class RawDatabase {
 public:
  explicit RawDatabase(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
      ADD_FAILURE() << "cannot open " << file;
    }
    sqlite3_busy_timeout(db_, 5000);
  }
  ~RawDatabase() { sqlite3_close(db_); }
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;

  // Runs sql; the first column of its first row, as text ("" none).
  std::string value(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return {};
    }
    std::string result;
    const int step = sqlite3_step(statement);
    if (step == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    } else if (step != SQLITE_ROW && step != SQLITE_DONE) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
    }
    sqlite3_finalize(statement);
    return result;
  }
  void run(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (error ? error : "");
    }
    sqlite3_free(error);
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace sms::test
