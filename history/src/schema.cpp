#include "schema.h"

#include <array>
#include <string_view>

#include "history/history_store.h"
#include "search_folding.h"

namespace sms::history_detail {
namespace {

// Version 1: the messages, with what finds the same message again (the
// site, the number, a hash of sender and content, when first seen) and what
// removes old ones.
constexpr std::string_view kVersion1 = R"sql(
CREATE TABLE messages (
  id INTEGER PRIMARY KEY,
  site_id TEXT NOT NULL,
  site_name TEXT NOT NULL,
  number TEXT NOT NULL,
  sender TEXT NOT NULL,
  content TEXT NOT NULL,
  time TEXT NOT NULL,
  seen INTEGER NOT NULL,
  code TEXT,
  service TEXT,
  same_key INTEGER NOT NULL
);
CREATE INDEX messages_same ON messages (site_id, number, same_key, seen);
CREATE INDEX messages_seen ON messages (seen);
)sql";

// Version 2: sender and content folded as --from matches them, with an
// index of their trigrams, so that a search over a long history reads only
// the messages that may hold the text; the numbers indexed for -n.
constexpr std::string_view kVersion2 = R"sql(
ALTER TABLE messages ADD COLUMN folded_sender TEXT NOT NULL DEFAULT '';
ALTER TABLE messages ADD COLUMN folded_content TEXT NOT NULL DEFAULT '';
UPDATE messages SET folded_sender = sms_fold(sender), folded_content = sms_fold(content);
CREATE INDEX messages_number ON messages (number);
CREATE VIRTUAL TABLE message_words USING fts5 (
  folded_sender, folded_content,
  content = 'messages', content_rowid = 'id',
  tokenize = 'trigram case_sensitive 1', detail = 'none'
);
INSERT INTO message_words (message_words) VALUES ('rebuild');
CREATE TRIGGER messages_words_insert AFTER INSERT ON messages BEGIN
  INSERT INTO message_words (rowid, folded_sender, folded_content)
    VALUES (new.id, new.folded_sender, new.folded_content);
END;
CREATE TRIGGER messages_words_delete AFTER DELETE ON messages BEGIN
  INSERT INTO message_words (message_words, rowid, folded_sender, folded_content)
    VALUES ('delete', old.id, old.folded_sender, old.folded_content);
END;
)sql";

constexpr std::array<std::string_view, kHistorySchemaVersion> kSteps{kVersion1, kVersion2};

void fold_function(sqlite3_context* context, int /*count*/, sqlite3_value** values) {
  const auto* text = sqlite3_value_text(values[0]);
  if (text == nullptr) {
    sqlite3_result_null(context);
    return;
  }
  try {
    const std::string folded =
        fold_for_search({reinterpret_cast<const char*>(text),
                         static_cast<std::size_t>(sqlite3_value_bytes(values[0]))});
    sqlite3_result_text64(context, folded.data(), folded.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  } catch (const std::exception& error) {
    sqlite3_result_error(context, error.what(), -1);
  }
}

}  // namespace

void register_functions(Connection& connection) {
  check(connection.handle(),
        sqlite3_create_function_v2(connection.handle(), "sms_fold", 1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   &fold_function, nullptr, nullptr, nullptr),
        "registering sms_fold");
}

int upgrade_schema(Connection& connection) {
  const auto found = static_cast<int>(connection.integer("PRAGMA user_version"));
  if (found == kHistorySchemaVersion || found > kHistorySchemaVersion) {
    return found;
  }
  WriteTransaction transaction(connection);
  // Another process may have upgraded it meanwhile.
  const auto version = static_cast<int>(connection.integer("PRAGMA user_version"));
  if (version >= kHistorySchemaVersion) {
    return version;
  }
  for (int step = version; step < kHistorySchemaVersion; ++step) {
    connection.execute(kSteps[static_cast<std::size_t>(step)]);
  }
  connection.execute("PRAGMA user_version = " + std::to_string(kHistorySchemaVersion));
  transaction.commit();
  return version;
}

}  // namespace sms::history_detail
