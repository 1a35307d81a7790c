#include "app/worker_runs.h"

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
  auto finished = std::make_shared<std::atomic<bool>>(false);
  try {
    std::thread thread([routine = std::move(routine), finished] {
      routine();
      finished->store(true, std::memory_order_release);
    });
    runs_.push_back(Run{std::move(thread), std::move(finished)});
  } catch (const std::system_error&) {
    // No thread: the click or tick that asked for the run has no effect.
  }
}

int WorkerRuns::running() const {
  int count = 0;
  for (const Run& run : runs_) {
    if (!run.finished->load(std::memory_order_acquire)) {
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
    if (run->finished->load(std::memory_order_acquire)) {
      run->thread.join();  // its routine has returned: the thread is ending
      run = runs_.erase(run);
    } else {
      ++run;
    }
  }
}

}  // namespace sms
