#pragma once

// The window's worker runs: each routine on a thread of its own, tracked so
// the window can wait for them when it closes. Window's thread only.

#include <atomic>
#include <functional>
#include <list>
#include <thread>

namespace sms {

class WorkerRuns {
 public:
  WorkerRuns() = default;
  ~WorkerRuns();  // waits for every run
  WorkerRuns(const WorkerRuns&) = delete;
  WorkerRuns& operator=(const WorkerRuns&) = delete;

  // Starts routine on a new thread and returns at once. A run that cannot be
  // started (no thread, no memory) is ignored, as is every start after
  // close_and_wait().
  void start(std::function<void()> routine);

  // Runs that have not ended yet.
  int running() const;

  // Refuses new runs and waits for those still going.
  void close_and_wait();

 private:
  struct Run {
    std::thread thread;
    std::atomic<bool> finished{false};
  };

  // Joins the threads whose routine has returned, so a long polling session
  // does not pile up thread objects.
  void reap_finished();

  // A list: a run's node stays where it is while its thread reads it.
  std::list<Run> runs_;
  bool closed_ = false;
};

}  // namespace sms
