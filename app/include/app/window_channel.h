#pragma once

// The road from worker runs to the window. A run calls the control
// operations from its own thread; the channel hands each call to the
// window's thread and never waits for it, so a run can never deadlock with a
// window that is closing.

#include <memory>
#include <mutex>

#include "sites/control_operations.h"
#include "text/types.h"

namespace sms {

class MainWindow;

class WindowChannel {
 public:
  explicit WindowChannel(MainWindow& window);

  // ---- Any thread.
  // Hands the append to the window's thread.
  void append_log(const Text& text);
  // Hands the whole row (three cells) to the window's thread. Dropped there
  // when a number fetch has cleared the list since the run started.
  void insert_row(int position, const ListRow& row, unsigned list_generation);
  // The text of 手机号码框 as last mirrored.
  Text phone_number() const;

  // ---- Window's thread.
  // Keeps the mirror of 手机号码框 current.
  void mirror_phone_number(const Text& text);
  // Hands nothing over from now on; calls already on their way are dropped
  // by the window.
  void close();

 private:
  mutable std::mutex mutex_;
  MainWindow* window_;  // nullptr once closed
  Text phone_number_;
};

// The control operations one run sees.
class RunControls final : public ControlOperations {
 public:
  RunControls(std::shared_ptr<WindowChannel> channel, unsigned list_generation);

  void append_log(const Text& text) override;
  Text phone_number() override;
  void insert_row(int position, const ListRow& row) override;

 private:
  std::shared_ptr<WindowChannel> channel_;
  unsigned list_generation_;
};

}  // namespace sms
