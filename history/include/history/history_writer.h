#pragma once

// The one writer of a process's history: a thread of its own with a queue of
// jobs, each job one page stored in one transaction, so that whoever reads a
// page (the window's polls, watch) never waits on the disk. The store is
// opened on that thread, with its check and the removal of old messages, at
// the first job.
//
// A fault is said once, through said, on the writer's thread; the writer
// then drops every job, so the program goes on without the history.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "history/history_store.h"

namespace sms {

class HistoryWriter {
 public:
  // Called on the writer's thread with a fault, or with the notice of a
  // broken file moved aside.
  using Said = std::function<void(const HistoryFault&)>;

  HistoryWriter(std::filesystem::path file, HistoryOptions options, Said said);
  // Stores what is queued, then ends.
  ~HistoryWriter();
  HistoryWriter(const HistoryWriter&) = delete;
  HistoryWriter& operator=(const HistoryWriter&) = delete;

  // Any thread; never waits for the disk.
  void store(HistoryPage page);
  // Waits until every page queued so far is stored (or dropped).
  void wait_until_idle();
  // Whether the history still works: false after a fault.
  bool working() const;

 private:
  void run();
  void open_store();

  std::filesystem::path file_;
  HistoryOptions options_;
  Said said_;
  std::unique_ptr<HistoryStore> store_;  // the writer's thread only

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<HistoryPage> queue_;  // guarded by mutex_
  bool busy_ = false;              // guarded by mutex_: a job is running
  bool ending_ = false;            // guarded by mutex_
  bool failed_ = false;            // guarded by mutex_
  std::thread thread_;             // last: started once the rest is ready
};

}  // namespace sms
