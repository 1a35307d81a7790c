#include "history/history_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>

#include "codes/message_service.h"
#include "codes/verification_code.h"
#include "fault_lines.h"
#include "history_query_sql.h"
#include "schema.h"
#include "search_folding.h"
#include "sqlite_connection.h"
#include "text/codepage.h"

namespace sms {

using history_detail::Connection;
using history_detail::SqliteError;

namespace {

std::int64_t milliseconds_of(HistoryClock::time_point time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

// The folder, and those on its way, made readable by their user alone.
void make_folder(const std::filesystem::path& folder) {
  if (folder.empty() || std::filesystem::is_directory(folder)) {
    return;
  }
  make_folder(folder.parent_path());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw std::system_error(errno, std::generic_category(), "making " + folder.string());
  }
}

// The file made before SQLite opens it, so that it is the user's alone
// (SQLite gives its journal files the mode of the database).
void make_private_file(const std::filesystem::path& file) {
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (descriptor >= 0) {
    ::close(descriptor);
  } else if (errno != EEXIST) {
    throw std::system_error(errno, std::generic_category(), "making " + file.string());
  }
}

// "20240501T083005Z".
std::string utc_stamp(HistoryClock::time_point now) {
  return utc_text(now, "%Y%m%dT%H%M%SZ");
}

// Moves a broken file aside with its write-ahead log; the shared-memory
// index is only a cache of the log and goes.
std::filesystem::path move_aside(const std::filesystem::path& file) {
  std::filesystem::path broken = file;
  broken += ".broken-" + utc_stamp(HistoryClock::now());
  for (int attempt = 2; std::filesystem::exists(broken); ++attempt) {
    broken = file;
    broken += ".broken-" + utc_stamp(HistoryClock::now()) + "-" + std::to_string(attempt);
  }
  std::filesystem::rename(file, broken);
  std::error_code ignored;
  std::filesystem::path wal = file;
  wal += "-wal";
  std::filesystem::path broken_wal = broken;
  broken_wal += "-wal";
  if (std::filesystem::exists(wal, ignored)) {
    std::filesystem::rename(wal, broken_wal, ignored);
  }
  std::filesystem::path shared = file;
  shared += "-shm";
  std::filesystem::remove(shared, ignored);
  return broken;
}

bool is_broken(const SqliteError& error) {
  return error.code() == SQLITE_NOTADB || error.code() == SQLITE_CORRUPT;
}

}  // namespace

HistoryFault history_detail::fault_of(const std::filesystem::path& file, const SqliteError& error,
                                      std::chrono::milliseconds busy_timeout) {
  switch (error.code()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return history_detail::locked_fault(
          file, std::chrono::duration_cast<std::chrono::seconds>(busy_timeout).count());
    case SQLITE_FULL:
      return history_detail::full_fault(file);
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_IOERR:
    case SQLITE_AUTH:
      return history_detail::unwritable_fault(file, error.what());
    default:
      return history_detail::other_fault(file, error.what());
  }
}

namespace {

// Opens and prepares the file; throws SqliteError.
std::unique_ptr<Connection> connect(const std::filesystem::path& file,
                                    const HistoryOptions& options) {
  auto connection = std::make_unique<Connection>(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  sqlite3_busy_timeout(connection->handle(), static_cast<int>(options.busy_timeout.count()));
  history_detail::register_functions(*connection);
  // Reads the header: a file that is no database says so here.
  connection->integer("PRAGMA user_version");
  if (connection->text("PRAGMA journal_mode = WAL") != "wal") {
    throw SqliteError(SQLITE_CANTOPEN, "the file cannot be put in WAL mode");
  }
  // Every commit is on the disk before the store says it is done.
  connection->execute("PRAGMA synchronous = FULL");
  if (options.max_pages) {
    connection->integer("PRAGMA max_page_count = " + std::to_string(*options.max_pages));
  }
  return connection;
}

}  // namespace

std::string utc_text(HistoryClock::time_point time, const char* format) {
  const std::time_t seconds = HistoryClock::to_time_t(time);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[64];
  return std::string(text, std::strftime(text, sizeof text, format, &parts));
}

HistoryStore::Opened HistoryStore::open(const std::filesystem::path& file,
                                        const HistoryOptions& options) {
  Opened opened;
  try {
    make_folder(file.parent_path());
    make_private_file(file);
  } catch (const std::exception& error) {
    opened.fault = history_detail::unwritable_fault(file, error.what());
    return opened;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      std::unique_ptr<Connection> connection = connect(file, options);
      const int version = history_detail::upgrade_schema(*connection);
      if (version > kHistorySchemaVersion) {
        opened.fault = history_detail::newer_schema_fault(file, version);
        return opened;
      }
      if (options.check_integrity) {
        const std::string verdict = connection->text("PRAGMA quick_check");
        if (verdict != "ok") {
          throw SqliteError(SQLITE_CORRUPT, "the integrity check says: " + verdict);
        }
      }
      std::unique_ptr<HistoryStore> store(new HistoryStore(file, std::move(connection)));
      store->keep_days_ = options.keep_days;
      store->busy_timeout_ = options.busy_timeout;
      opened.store = std::move(store);
      return opened;
    } catch (const SqliteError& error) {
      if (!is_broken(error) || attempt > 0) {
        opened.fault = history_detail::fault_of(file, error, options.busy_timeout);
        return opened;
      }
      try {
        const std::filesystem::path broken = move_aside(file);
        make_private_file(file);
        opened.notice = history_detail::moved_aside_fault(file, broken, error.what());
      } catch (const std::exception& moving) {
        opened.fault = history_detail::unwritable_fault(file, moving.what());
        return opened;
      }
    }
  }
  return opened;
}

HistoryStore::HistoryStore(std::filesystem::path file, std::unique_ptr<Connection> connection)
    : file_(std::move(file)), connection_(std::move(connection)) {}

HistoryStore::~HistoryStore() = default;

void HistoryStore::guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const SqliteError& error) {
    throw HistoryFailure(history_detail::fault_of(file_, error, busy_timeout_));
  }
}

int HistoryStore::remove_expired(HistoryClock::time_point now) {
  if (keep_days_ <= 0) {
    return 0;
  }
  int removed = 0;
  guarded([&] {
    history_detail::WriteTransaction transaction(*connection_);
    auto remove = connection_->prepare("DELETE FROM messages WHERE seen < ?1");
    remove.bind(1, milliseconds_of(now - std::chrono::days(keep_days_)));
    remove.step();
    removed = sqlite3_changes(connection_->handle());
    transaction.commit();
  });
  return removed;
}

int HistoryStore::store(const HistoryPage& page) {
  if (page.messages.empty()) {
    return 0;
  }
  int stored = 0;
  guarded([&] {
    const std::string site_id = page.site_id;
    const std::string number = ansi_to_utf8(page.number);
    const std::int64_t seen = milliseconds_of(page.seen);
    const std::int64_t same_since =
        seen - std::chrono::duration_cast<std::chrono::milliseconds>(kSameMessageWindow).count();
    history_detail::WriteTransaction transaction(*connection_);
    // The same message: same site, number, sender and content, first seen
    // within the window. Looked for and inserted under the write lock, so
    // another process storing the same page stores it once.
    auto insert = connection_->prepare(R"sql(
      INSERT INTO messages (site_id, site_name, number, sender, content, time, seen, code,
                            service, same_key, folded_sender, folded_content)
      SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, sms_fold(?4), sms_fold(?5)
      WHERE NOT EXISTS (SELECT 1 FROM messages
                        WHERE site_id = ?1 AND number = ?3 AND same_key = ?10 AND seen > ?11
                          AND sender = ?4 AND content = ?5))sql");
    // The page lists the newest first; the oldest is stored first.
    for (auto message = page.messages.rbegin(); message != page.messages.rend(); ++message) {
      const std::string sender = ansi_to_utf8(message->source);
      const std::string content = ansi_to_utf8(message->content);
      const std::optional<VerificationCode> code = find_verification_code(message->content);
      const std::optional<Text> service = find_service(message->content);
      insert.bind(1, site_id)
          .bind(2, page.site_name)
          .bind(3, number)
          .bind(4, sender)
          .bind(5, content)
          .bind(6, ansi_to_utf8(message->time))
          .bind(7, seen)
          .bind_optional(8, code ? std::optional<std::string>(code->code) : std::nullopt)
          .bind_optional(
              9, service ? std::optional<std::string>(ansi_to_utf8(*service)) : std::nullopt)
          .bind(10, history_detail::same_key(sender, content))
          .bind(11, same_since);
      insert.step();
      stored += sqlite3_changes(connection_->handle());
      insert.reset();
    }
    transaction.commit();
  });
  return stored;
}

std::int64_t HistoryStore::count() {
  std::int64_t count = 0;
  guarded([&] { count = connection_->integer("SELECT count(*) FROM messages"); });
  return count;
}

}  // namespace sms
