/*
 * Keeps what a scraper run reports, log texts and list rows, in memory for the command to collect;
 * one mutex guards each call, and results are handed out as copies or moved out.
 */
#include "collecting_controls.h"

#include <utility>

namespace sms::cli {

void CollectingControls::append_log(const Text& text) {
  std::lock_guard lock(mutex_);
  log_.push_back(text);
}

Text CollectingControls::phone_number() {
  std::lock_guard lock(mutex_);
  return phone_;
}

void CollectingControls::insert_row(int position, const ListRow& row) {
  std::lock_guard lock(mutex_);
  // With 3 rows, positions 0 to 3 insert there; -1 or 4 appends, so no row is lost.
  if (position < 0 || position > static_cast<int>(rows_.size())) {
    rows_.push_back(row);
  } else {
    rows_.insert(rows_.begin() + position, row);
  }
}

std::vector<Text> CollectingControls::take_log() {
  std::lock_guard lock(mutex_);
  return std::exchange(log_, {});
}

std::vector<ListRow> CollectingControls::rows() {
  std::lock_guard lock(mutex_);
  return rows_;
}

}  // namespace sms::cli
