#pragma once

// Controls for a scraper under test: the rows and log kept as the window would
// show them, the phone box a text the test sets (also while a run waits).

#include <mutex>
#include <vector>

#include "sites/control_operations.h"

namespace sms::test {

class RecordingControls : public ControlOperations {
 public:
  explicit RecordingControls(Text phone = {}) : phone_(std::move(phone)) {}

  void append_log(const Text& text) override {
    std::lock_guard lock(mutex_);
    log_.push_back(text);
  }
  Text phone_number() override {
    std::lock_guard lock(mutex_);
    ++phone_reads_;
    return phone_;
  }
  void insert_row(int position, const ListRow& row) override {
    std::lock_guard lock(mutex_);
    ++insert_calls_;
    if (position < 0 || position > static_cast<int>(rows_.size())) {
      rows_.push_back(row);
    } else {
      rows_.insert(rows_.begin() + position, row);
    }
  }

  void set_phone(const Text& phone) {
    std::lock_guard lock(mutex_);
    phone_ = phone;
  }
  std::vector<Text> log() const {
    std::lock_guard lock(mutex_);
    return log_;
  }
  std::vector<ListRow> rows() const {
    std::lock_guard lock(mutex_);
    return rows_;
  }
  int insert_calls() const {
    std::lock_guard lock(mutex_);
    return insert_calls_;
  }
  int phone_reads() const {
    std::lock_guard lock(mutex_);
    return phone_reads_;
  }

 private:
  mutable std::mutex mutex_;
  Text phone_;
  std::vector<Text> log_;
  std::vector<ListRow> rows_;
  int insert_calls_ = 0;
  int phone_reads_ = 0;
};

}  // namespace sms::test
