#pragma once

// What sms-fetch keeps in the history: every message of each page a
// command read for a number (message, inbox, watch, code), stored after
// the command has printed what it found, so that the disk never holds up
// what people wait for. The file is opened at the first page to keep. A
// fault is said once on stderr and the command goes on without the history.

#include <iosfwd>
#include <memory>

#include "arguments.h"
#include "history/history_store.h"
#include "settings/settings.h"
#include "sites/results.h"

namespace sms::cli {

class KeptHistory {
 public:
  // Keeps nothing with --no-history or keep = false.
  KeptHistory(const Arguments& arguments, const HistorySettings& settings, std::ostream& err);
  ~KeptHistory();
  KeptHistory(const KeptHistory&) = delete;
  KeptHistory& operator=(const KeptHistory&) = delete;

  // The page of phone_number (code page 936) the run read, if it read one.
  void keep(const MessageRunResult& result, const Text& phone_number);

 private:
  bool on_ = false;
  bool opened_ = false;
  HistorySettings settings_;
  std::ostream& err_;
  std::unique_ptr<HistoryStore> store_;
};

// "sms-fetch: LINE" on err.
void say_history_fault(const HistoryFault& fault, std::ostream& err);

}  // namespace sms::cli
