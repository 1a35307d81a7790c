#pragma once

// The SQL of the history's searches, made of fixed pieces: whatever the
// person searches for is a bound parameter, never a piece of the text.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "history/history_store.h"
#include "sqlite_connection.h"

namespace sms::history_detail {

// The hash of sender and content that finds the same message in an index.
std::int64_t same_key(std::string_view sender, std::string_view content);

// A statement's WHERE with the values it binds, in order.
struct Conditions {
  std::string match;  // the trigram index's query, the first parameter; "" none
  std::string sql;    // " AND ..." pieces over messages as m
  std::vector<std::variant<std::string, std::int64_t>> values;  // of sql's parameters
};

// now and keep_days: messages older than kept are never shown.
Conditions conditions_of(const HistoryQuery& query, HistoryClock::time_point now, int keep_days);

// Binds the trigram query, when there is one, then the conditions' values.
void bind_conditions(Statement& statement, const Conditions& conditions);

}  // namespace sms::history_detail
