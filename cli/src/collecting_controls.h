#pragma once

// The controls of a scraper run on the command line: a phone box holding the
// number given, and the list and log kept in memory until the run is over.

#include <mutex>
#include <vector>

#include "sites/control_operations.h"

namespace sms::cli {

class CollectingControls : public ControlOperations {
 public:
  explicit CollectingControls(Text phone = {}) : phone_(std::move(phone)) {}

  void append_log(const Text& text) override;
  Text phone_number() override;
  void insert_row(int position, const ListRow& row) override;

  // Everything appended since the last call, emptied.
  std::vector<Text> take_log();
  std::vector<ListRow> rows();

 private:
  std::mutex mutex_;
  Text phone_;
  std::vector<Text> log_;
  std::vector<ListRow> rows_;
};

}  // namespace sms::cli
