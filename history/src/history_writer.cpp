#include "history/history_writer.h"

#include <utility>

#include "fault_lines.h"

namespace sms {

HistoryWriter::HistoryWriter(std::filesystem::path file, HistoryOptions options, Said said)
    : file_(std::move(file)),
      options_(options),
      said_(std::move(said)),
      thread_([this] { run(); }) {}

HistoryWriter::~HistoryWriter() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void HistoryWriter::store(HistoryPage page) {
  {
    std::lock_guard lock(mutex_);
    if (failed_ || ending_) {
      return;
    }
    queue_.push_back(std::move(page));
  }
  changed_.notify_all();
}

void HistoryWriter::wait_until_idle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

bool HistoryWriter::working() const {
  std::lock_guard lock(mutex_);
  return !failed_;
}

void HistoryWriter::open_store() {
  HistoryStore::Opened opened = HistoryStore::open(file_, options_);
  if (opened.notice) {
    said_(*opened.notice);
  }
  if (!opened.store) {
    throw HistoryFailure(std::move(*opened.fault));
  }
  store_ = std::move(opened.store);
  store_->remove_expired();
}

void HistoryWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !queue_.empty() || ending_; });
    if (queue_.empty()) {
      return;  // ending, with nothing left to store
    }
    HistoryPage page = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    std::optional<HistoryFault> fault;
    try {
      if (!store_) {
        open_store();
      }
      store_->store(page);
    } catch (const HistoryFailure& failure) {
      fault = failure.fault();
    } catch (const std::exception& error) {
      fault = history_detail::other_fault(file_, error.what());
    }
    if (fault) {
      store_.reset();
      said_(*fault);
    }
    lock.lock();
    busy_ = false;
    if (fault) {
      failed_ = true;
      queue_.clear();
    }
    changed_.notify_all();
  }
}

}  // namespace sms
