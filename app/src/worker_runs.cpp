#include "app/worker_runs.h"

#include <new>
#include <system_error>
#include <utility>

namespace sms {

WorkerRuns::~WorkerRuns() {
  close_and_wait();
}

void WorkerRuns::start(std::function<void()> routine) {
  if (closed_) {
    return;
  }
  reap_finished();
  // The run is recorded before its thread exists, so no thread ever runs
  // unrecorded (and unjoined). A run that cannot be started leaves nothing
  // behind: the click or tick that asked for it has no effect.
  std::list<Run> started;
  try {
    Run& run = started.emplace_back();
    run.thread = std::thread([routine = std::move(routine), finished = &run.finished] {
      routine();
      finished->store(true, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    return;
  } catch (const std::bad_alloc&) {
    return;
  }
  runs_.splice(runs_.end(), started);  // the node, and so &finished, stays put
}

int WorkerRuns::running() const {
  int count = 0;
  for (const Run& run : runs_) {
    if (!run.finished.load(std::memory_order_acquire)) {
      ++count;
    }
  }
  return count;
}

void WorkerRuns::close_and_wait() {
  closed_ = true;
  for (Run& run : runs_) {
    run.thread.join();
  }
  runs_.clear();
}

void WorkerRuns::reap_finished() {
  for (auto run = runs_.begin(); run != runs_.end();) {
    if (run->finished.load(std::memory_order_acquire)) {
      run->thread.join();  // its routine has returned: the thread is ending
      run = runs_.erase(run);
    } else {
      ++run;
    }
  }
}

}  // namespace sms
