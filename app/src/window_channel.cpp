#include "app/window_channel.h"

#include <QMetaObject>
#include <utility>

#include "app/main_window.h"

namespace sms {

WindowChannel::WindowChannel(MainWindow& window) : window_(&window) {}

void WindowChannel::append_log(const Text& text) {
  std::lock_guard lock(mutex_);
  if (window_ == nullptr) {
    return;
  }
  // Hand-over to the window's thread, queued: the window is the context, so
  // the call is dropped if the window is destroyed before it arrives, and the
  // lock keeps the window from being closed while the call is being posted.
  QMetaObject::invokeMethod(
      window_, [window = window_, text] { window->show_run_log(text); }, Qt::QueuedConnection);
}

void WindowChannel::insert_row(int position, const ListRow& row, unsigned list_generation) {
  std::lock_guard lock(mutex_);
  if (window_ == nullptr) {
    return;
  }
  // Hand-over to the window's thread, queued, with the window as context (see
  // append_log); the three cells travel together in one call.
  QMetaObject::invokeMethod(
      window_,
      [window = window_, position, row, list_generation] {
        window->show_run_row(position, row, list_generation);
      },
      Qt::QueuedConnection);
}

Text WindowChannel::phone_number() const {
  std::lock_guard lock(mutex_);
  return phone_number_;
}

void WindowChannel::mirror_phone_number(const Text& text) {
  std::lock_guard lock(mutex_);
  phone_number_ = text;
}

void WindowChannel::close() {
  std::lock_guard lock(mutex_);
  window_ = nullptr;
}

RunControls::RunControls(std::shared_ptr<WindowChannel> channel, unsigned list_generation)
    : channel_(std::move(channel)), list_generation_(list_generation) {}

void RunControls::append_log(const Text& text) {
  channel_->append_log(text);
}

Text RunControls::phone_number() {
  return channel_->phone_number();
}

void RunControls::insert_row(int position, const ListRow& row) {
  channel_->insert_row(position, row, list_generation_);
}

}  // namespace sms
