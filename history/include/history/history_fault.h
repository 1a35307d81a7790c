#pragma once

// What can go wrong with the history, said once in one line (the window's
// log in Chinese, sms-fetch's standard error in English); the program then
// goes on without it. Nothing of a run waits for it or fails with it.

#include <stdexcept>
#include <string>

#include "text/types.h"

namespace sms {

enum class HistoryFaultKind {
  unwritable,    // the folder or file cannot be made or written
  locked,        // another process held the file past the busy time-out
  full,          // the disk (or the file's bound) is full
  moved_aside,   // a file that is not a database, or is damaged: moved aside
  newer_schema,  // written by a newer program: left alone
  other,
};

struct HistoryFault {
  HistoryFaultKind kind = HistoryFaultKind::other;
  std::string english;  // "the history ...: ...", without the program's name
  Text chinese;         // code page 936, ending in "\r\n", for the log
};

// Thrown by the store's reads and writes.
class HistoryFailure : public std::runtime_error {
 public:
  explicit HistoryFailure(HistoryFault fault)
      : std::runtime_error(fault.english), fault_(std::move(fault)) {}
  const HistoryFault& fault() const { return fault_; }

 private:
  HistoryFault fault_;
};

}  // namespace sms
