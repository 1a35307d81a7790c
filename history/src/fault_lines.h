/*
 * Offers one builder for each HistoryFaultKind, so that the wording stays in one place, and
 * fault_of to get a fault from an SQLite error.
 */
#pragma once

// The line each history fault is said in.

#include <chrono>
#include <filesystem>
#include <string>

#include "history/history_fault.h"
#include "history/history_store.h"
#include "sqlite_connection.h"

namespace sms::history_detail {

HistoryFault unwritable_fault(const std::filesystem::path& file, const std::string& why);
// Printed as given, in whole seconds: a time-out of 5000 ms has to arrive as 5.
HistoryFault locked_fault(const std::filesystem::path& file, long long seconds);
HistoryFault full_fault(const std::filesystem::path& file);
// The old path comes first, then the new one; swapped, they would still compile.
HistoryFault moved_aside_fault(const std::filesystem::path& file,
                               const std::filesystem::path& broken, const std::string& why);
HistoryFault newer_schema_fault(const std::filesystem::path& file, long long version);
// The fault an SQLite failure is.
HistoryFault fault_of(const std::filesystem::path& file, const SqliteError& error,
                      std::chrono::milliseconds busy_timeout);

HistoryFault other_fault(const std::filesystem::path& file, const std::string& why);

}  // namespace sms::history_detail
