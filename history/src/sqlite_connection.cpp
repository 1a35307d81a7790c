#include "sqlite_connection.h"

#include <utility>

namespace sms::history_detail {

void check(sqlite3* connection, int result, std::string_view doing) {
  if (result == SQLITE_OK || result == SQLITE_ROW || result == SQLITE_DONE) {
    return;
  }
  std::string what(doing);
  what += ": ";
  what += connection != nullptr ? sqlite3_errmsg(connection) : sqlite3_errstr(result);
  throw SqliteError(connection != nullptr ? sqlite3_extended_errcode(connection) : result, what);
}

Statement::Statement(sqlite3* connection, std::string_view sql) : connection_(connection) {
  check(connection_,
        sqlite3_prepare_v3(connection_, sql.data(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &statement_, nullptr),
        "preparing a statement");
}

Statement::~Statement() {
  sqlite3_finalize(statement_);
}

Statement::Statement(Statement&& other) noexcept
    : connection_(other.connection_), statement_(std::exchange(other.statement_, nullptr)) {}

Statement& Statement::bind(int index, std::string_view text) {
  check(connection_,
        sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8),
        "binding a text");
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  check(connection_, sqlite3_bind_int64(statement_, index, value), "binding a number");
  return *this;
}

Statement& Statement::bind_null(int index) {
  check(connection_, sqlite3_bind_null(statement_, index), "binding null");
  return *this;
}

Statement& Statement::bind_optional(int index, const std::optional<std::string>& text) {
  return text ? bind(index, std::string_view(*text)) : bind_null(index);
}

bool Statement::step() {
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) {
    return true;
  }
  if (result == SQLITE_DONE) {
    return false;
  }
  sqlite3_reset(statement_);
  check(connection_, result, "running a statement");
  return false;
}

void Statement::reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

std::string Statement::text(int column) const {
  const auto* bytes = sqlite3_column_text(statement_, column);
  if (bytes == nullptr) {
    return {};
  }
  return {reinterpret_cast<const char*>(bytes),
          static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

std::optional<std::string> Statement::optional_text(int column) const {
  if (sqlite3_column_type(statement_, column) == SQLITE_NULL) {
    return std::nullopt;
  }
  return text(column);
}

std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

Connection::Connection(const std::filesystem::path& file, int flags) {
  const int result =
      sqlite3_open_v2(file.c_str(), &connection_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (result != SQLITE_OK) {
    const int code = connection_ != nullptr ? sqlite3_extended_errcode(connection_) : result;
    const std::string what =
        "opening " + file.string() + ": " +
        (connection_ != nullptr ? sqlite3_errmsg(connection_) : sqlite3_errstr(result));
    sqlite3_close_v2(connection_);
    connection_ = nullptr;
    throw SqliteError(code, what);
  }
  sqlite3_extended_result_codes(connection_, 1);
}

Connection::~Connection() {
  sqlite3_close_v2(connection_);
}

void Connection::execute(std::string_view sql) {
  const std::string zero_ended(sql);
  check(connection_, sqlite3_exec(connection_, zero_ended.c_str(), nullptr, nullptr, nullptr),
        "running SQL");
}

Statement Connection::prepare(std::string_view sql) {
  return Statement(connection_, sql);
}

std::int64_t Connection::integer(std::string_view sql) {
  Statement statement(connection_, sql);
  return statement.step() ? statement.integer(0) : 0;
}

std::string Connection::text(std::string_view sql) {
  Statement statement(connection_, sql);
  return statement.step() ? statement.text(0) : std::string();
}

WriteTransaction::WriteTransaction(Connection& connection) : connection_(connection) {
  connection_.execute("BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction() {
  if (open_) {
    sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

void WriteTransaction::commit() {
  connection_.execute("COMMIT");
  open_ = false;
}

}  // namespace sms::history_detail
