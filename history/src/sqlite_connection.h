#pragma once

// A thin layer over SQLite's C API: a connection, its prepared statements
// with bound parameters, and a write transaction, each owning what SQLite
// gave it. Every failure throws SqliteError with SQLite's own code, so the
// store above can tell a locked file from a full disk from a broken one.
// Message texts only ever reach SQL as bound parameters.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sms::history_detail {

class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  // The primary result code (SQLITE_BUSY, SQLITE_FULL, SQLITE_CORRUPT, ...).
  int code() const { return code_ & 0xFF; }
  int extended_code() const { return code_; }

 private:
  int code_;
};

class Statement {
 public:
  Statement(sqlite3* connection, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters from 1, as SQLite numbers them. The text is copied.
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, std::int64_t value);
  Statement& bind_null(int index);
  Statement& bind_optional(int index, const std::optional<std::string>& text);

  // One step: true while it gives a row.
  bool step();
  // Ready to run again with new parameters.
  void reset();

  std::string text(int column) const;
  std::optional<std::string> optional_text(int column) const;
  std::int64_t integer(int column) const;

 private:
  sqlite3* connection_;
  sqlite3_stmt* statement_ = nullptr;
};

class Connection {
 public:
  // flags: SQLITE_OPEN_READWRITE and the like; SQLITE_OPEN_NOMUTEX is
  // added, since one connection belongs to one thread at a time.
  Connection(const std::filesystem::path& file, int flags);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs statements without parameters (the schema, pragmas).
  void execute(std::string_view sql);
  Statement prepare(std::string_view sql);
  // The first column of the first row of a statement without parameters.
  std::int64_t integer(std::string_view sql);
  std::string text(std::string_view sql);

  sqlite3* handle() const { return connection_; }

 private:
  sqlite3* connection_ = nullptr;
};

// Throws SqliteError for a result that is not OK.
void check(sqlite3* connection, int result, std::string_view doing);

// BEGIN IMMEDIATE: the write lock taken at once (waiting as the busy time-out
// says), so what is read inside decides what is written, whoever else writes.
// Rolled back unless committed.
class WriteTransaction {
 public:
  explicit WriteTransaction(Connection& connection);
  ~WriteTransaction();
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

  void commit();

 private:
  Connection& connection_;
  bool open_ = true;
};

}  // namespace sms::history_detail
