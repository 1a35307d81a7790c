#pragma once

// The history: every message the program saw on a number's page, kept in an
// SQLite file so that it outlives the window and the command that read it,
// and searched later ("which number did I use for this service, and what did
// it send?").
//
// One row per distinct message: the site's id and name, the number, sender,
// content and time as the site wrote them, when this program first saw it
// (UTC), and its verification code and service. A message seen again on the
// same site and number, with the same sender and content, less than 24 hours
// after it was first seen, is the one already stored: its time stays as
// first written (sites that show "3分钟前" rewrite it at every poll).
//
// The file is in WAL mode: readers never wait for a writer, a write is one
// transaction, and a process killed mid-write leaves every transaction it
// committed. Several processes may write at once (the window and a watch):
// each page is stored in one write transaction that looks for the same
// message and inserts what is new, so every message is stored once.
//
// Texts are code page 936 in the program and UTF-8 in the file. A store
// belongs to one thread at a time; HistoryWriter gives a thread of its own.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/history_fault.h"
#include "text/types.h"

namespace sms {

namespace history_detail {
class Connection;
}

using HistoryClock = std::chrono::system_clock;

// How far back a message counts as the same one seen again.
inline constexpr std::chrono::hours kSameMessageWindow{24};

// A message as a number's page shows it, code page 936.
struct HistoryMessage {
  Text source;  // the sender
  Text content;
  Text time;  // as the site wrote it

  bool operator==(const HistoryMessage&) const = default;
};

// The messages of one page read for a number, to be stored together.
struct HistoryPage {
  std::string site_id;
  std::string site_name;  // UTF-8, as the definition names it
  Text number;            // code page 936, as the person gave it
  std::vector<HistoryMessage> messages;
  HistoryClock::time_point seen = HistoryClock::now();
};

// A stored message. Texts code page 936, as the runs gave them.
struct HistoryEntry {
  std::int64_t id = 0;  // later stored, larger
  std::string site_id;
  std::string site_name;  // UTF-8
  Text number;
  HistoryMessage message;
  HistoryClock::time_point seen;  // first seen, to the millisecond
  std::optional<Text> code;       // the verification code, when it holds one
  std::optional<Text> service;    // the service that signed it
};

// What to find; every member left as it is takes every message.
struct HistoryQuery {
  Text number{};          // code page 936; "" any number
  std::string site_id{};  // "" any site
  // Only messages whose service, sender or content holds it, without regard
  // to case and width, as --from matches everywhere (codes/message_filter.h).
  Text from{};
  std::optional<std::chrono::seconds> since{};  // seen at most this long ago
  bool codes_only = false;                      // only messages with a code
  std::size_t limit = 0;                        // the newest this many; 0 all
};

// A number that received messages, for "which number did I use".
struct HistoryNumber {
  std::string site_id;
  std::string site_name;  // UTF-8: of its latest message
  Text number;
  std::int64_t messages = 0;
  HistoryClock::time_point last_seen;
};

struct HistoryOptions {
  // Rows first seen longer ago than this are removed when a writer opens
  // the file; 0 keeps everything.
  int keep_days = 90;
  // How long a write waits for another process's write to end.
  std::chrono::milliseconds busy_timeout{5000};
  // Runs SQLite's integrity check when opening (the window's writer does, on
  // its own thread; a command opening the file briefly does not, and relies
  // on SQLite reporting a damaged page when it reads one).
  bool check_integrity = false;
  // A bound on the file's size in pages, so that tests can see a full disk.
  std::optional<std::int64_t> max_pages{};
};

class HistoryStore {
 public:
  // Opens file, creating it (and its folder, 0700; the file 0600) when
  // missing, and upgrading an older schema in one transaction. A file that
  // is not a database or fails its check is moved aside and a new one
  // started: the store opens and notice says so. Otherwise a failure gives
  // no store and the fault.
  struct Opened {
    std::unique_ptr<HistoryStore> store;
    std::optional<HistoryFault> fault;   // set without a store
    std::optional<HistoryFault> notice;  // a broken file moved aside
  };
  static Opened open(const std::filesystem::path& file, const HistoryOptions& options = {});

  ~HistoryStore();
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  // Stores the page's messages not stored already, in one transaction;
  // returns how many were new. Throws HistoryFailure.
  int store(const HistoryPage& page);

  // Newest first: the last stored first. Throws HistoryFailure.
  std::vector<HistoryEntry> find(const HistoryQuery& query);
  // The same, one entry at a time, so that a whole history need not be held
  // at once; visit returns false to stop.
  void each(const HistoryQuery& query, const std::function<bool(const HistoryEntry&)>& visit);
  // The numbers that received a message the query takes (its limit aside),
  // the latest seen first.
  std::vector<HistoryNumber> numbers(const HistoryQuery& query);

  // Removes the messages first seen longer ago than the options' keep_days
  // (none when it is 0); returns how many. Writers do it when they open.
  int remove_expired(HistoryClock::time_point now = HistoryClock::now());

  // How many messages are stored.
  std::int64_t count();
  const std::filesystem::path& file() const { return file_; }

 private:
  HistoryStore(std::filesystem::path file, std::unique_ptr<history_detail::Connection> connection);

  // Runs work, turning SQLite's failures into HistoryFailure.
  void guarded(const std::function<void()>& work);

  std::filesystem::path file_;
  std::unique_ptr<history_detail::Connection> connection_;
  int keep_days_ = 0;
  std::chrono::milliseconds busy_timeout_{};
};

// time in UTC as strftime's format writes it ("%Y-%m-%dT%H:%M:%SZ").
std::string utc_text(HistoryClock::time_point time, const char* format);

// The schema this program writes (PRAGMA user_version).
inline constexpr int kHistorySchemaVersion = 2;

}  // namespace sms
