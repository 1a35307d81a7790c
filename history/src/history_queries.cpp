// The store's searches: the messages a query takes, newest first, and the
// numbers they came to.

#include <utility>
#include <variant>

#include "history/history_store.h"
#include "history_query_sql.h"
#include "search_folding.h"
#include "sqlite_connection.h"
#include "text/codepage.h"

namespace sms {

namespace history_detail {

std::int64_t same_key(std::string_view sender, std::string_view content) {
  // FNV-1a over sender, a zero byte (which no text holds) and content.
  std::uint64_t hash = 14695981039346656037ULL;
  const auto mix = [&hash](std::string_view bytes) {
    for (const char byte : bytes) {
      hash ^= static_cast<unsigned char>(byte);
      hash *= 1099511628211ULL;
    }
  };
  mix(sender);
  mix(std::string_view("\0", 1));
  mix(content);
  return static_cast<std::int64_t>(hash);
}

namespace {

// The trigram index's query for a folded text of three characters or more:
// trigrams of it that cover it, every one required. The index only narrows
// the rows down; instr() over the folded texts decides.
std::string trigram_query(std::string_view folded) {
  std::vector<std::size_t> starts;  // byte offset of each character
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if ((static_cast<unsigned char>(folded[i]) & 0xC0) != 0x80) {
      starts.push_back(i);
    }
  }
  starts.push_back(folded.size());
  const std::size_t characters = starts.size() - 1;
  std::string query;
  const auto add = [&](std::size_t first) {
    std::string trigram(folded.substr(starts[first], starts[first + 3] - starts[first]));
    std::string quoted = "\"";
    for (const char c : trigram) {
      quoted += c;
      if (c == '"') {
        quoted += '"';
      }
    }
    quoted += '"';
    query += query.empty() ? quoted : " AND " + quoted;
  };
  // Trigrams side by side, and the last one, which may overlap the one
  // before it.
  for (std::size_t first = 0; first + 3 <= characters; first += 3) {
    add(first);
  }
  if (characters % 3 != 0) {
    add(characters - 3);
  }
  return query;
}

}  // namespace

Conditions conditions_of(const HistoryQuery& query, HistoryClock::time_point now, int keep_days) {
  Conditions conditions;
  const auto add = [&](const char* piece, std::variant<std::string, std::int64_t> value) {
    conditions.sql += piece;
    conditions.values.push_back(std::move(value));
  };
  const auto milliseconds = [](HistoryClock::time_point time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  };
  if (!query.from.empty()) {
    const std::string folded = fold_for_search(ansi_to_utf8(query.from));
    if (!folded.empty()) {
      if (character_count(folded) >= 3) {
        conditions.match = trigram_query(folded);
      }
      conditions.sql += " AND (instr(m.folded_sender, ?) > 0 OR instr(m.folded_content, ?) > 0)";
      conditions.values.insert(conditions.values.end(), 2, folded);
    }
  }
  if (!query.number.empty()) {
    add(" AND m.number = ?", ansi_to_utf8(query.number));
  }
  if (!query.site_id.empty()) {
    add(" AND m.site_id = ?", query.site_id);
  }
  if (query.since) {
    add(" AND m.seen >= ?", milliseconds(now - *query.since));
  }
  if (keep_days > 0) {
    add(" AND m.seen >= ?", milliseconds(now - std::chrono::days(keep_days)));
  }
  if (query.codes_only) {
    conditions.sql += " AND m.code IS NOT NULL";
  }
  return conditions;
}

void bind_conditions(Statement& statement, const Conditions& conditions) {
  int parameter = 1;
  if (!conditions.match.empty()) {
    statement.bind(parameter++, std::string_view(conditions.match));
  }
  for (const auto& value : conditions.values) {
    std::visit([&](const auto& bound) { statement.bind(parameter++, bound); }, value);
  }
}

}  // namespace history_detail

namespace {

using history_detail::Conditions;

constexpr std::string_view kEntryColumns =
    "m.id, m.site_id, m.site_name, m.number, m.sender, m.content, m.time, m.seen, m.code, "
    "m.service";

// From the trigram index when there is a text of three characters to look
// for, else from the messages themselves.
std::string from_clause(const Conditions& conditions) {
  if (!conditions.match.empty()) {
    return " FROM message_words JOIN messages m ON m.id = message_words.rowid"
           " WHERE message_words MATCH ?1";
  }
  return " FROM messages m WHERE 1";
}

HistoryClock::time_point time_of(std::int64_t milliseconds) {
  return HistoryClock::time_point(std::chrono::milliseconds(milliseconds));
}

std::optional<Text> optional_ansi(const std::optional<std::string>& utf8) {
  return utf8 ? std::optional<Text>(utf8_to_ansi(*utf8)) : std::nullopt;
}

}  // namespace

void HistoryStore::each(const HistoryQuery& query,
                        const std::function<bool(const HistoryEntry&)>& visit) {
  guarded([&] {
    const Conditions conditions =
        history_detail::conditions_of(query, HistoryClock::now(), keep_days_);
    // The trigram index gives its rows in the order asked for, so a limit
    // stops it early.
    std::string sql =
        "SELECT " + std::string(kEntryColumns) + from_clause(conditions) + conditions.sql +
        (conditions.match.empty() ? " ORDER BY m.id DESC" : " ORDER BY message_words.rowid DESC");
    if (query.limit > 0) {
      sql += " LIMIT " + std::to_string(query.limit);
    }
    auto select = connection_->prepare(sql);
    history_detail::bind_conditions(select, conditions);
    while (select.step()) {
      HistoryEntry entry;
      entry.id = select.integer(0);
      entry.site_id = select.text(1);
      entry.site_name = select.text(2);
      entry.number = utf8_to_ansi(select.text(3));
      entry.message = {utf8_to_ansi(select.text(4)), utf8_to_ansi(select.text(5)),
                       utf8_to_ansi(select.text(6))};
      entry.seen = time_of(select.integer(7));
      entry.code = optional_ansi(select.optional_text(8));
      entry.service = optional_ansi(select.optional_text(9));
      if (!visit(entry)) {
        break;
      }
    }
  });
}

std::vector<HistoryEntry> HistoryStore::find(const HistoryQuery& query) {
  std::vector<HistoryEntry> found;
  each(query, [&found](const HistoryEntry& entry) {
    found.push_back(entry);
    return true;
  });
  return found;
}

std::vector<HistoryNumber> HistoryStore::numbers(const HistoryQuery& query) {
  std::vector<HistoryNumber> numbers;
  guarded([&] {
    const Conditions conditions =
        history_detail::conditions_of(query, HistoryClock::now(), keep_days_);
    // SQLite takes the bare site_name from the row that gave max(m.seen).
    const std::string sql = "SELECT m.site_id, m.number, count(*), max(m.seen), m.site_name" +
                            from_clause(conditions) + conditions.sql +
                            " GROUP BY m.site_id, m.number ORDER BY max(m.seen) DESC, m.number";
    auto select = connection_->prepare(sql);
    history_detail::bind_conditions(select, conditions);
    while (select.step()) {
      numbers.push_back({select.text(0), select.text(4), utf8_to_ansi(select.text(1)),
                         select.integer(2), time_of(select.integer(3))});
    }
  });
  return numbers;
}

}  // namespace sms
