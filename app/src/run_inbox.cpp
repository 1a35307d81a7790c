#include "app/run_inbox.h"

#include <QMetaObject>
#include <utility>

namespace sms {

RunInbox::RunInbox(QObject* parent) : QObject(parent) {}

void RunInbox::post(Delivery delivery) {
  std::lock_guard lock(mutex_);
  if (closed_) {
    return;
  }
  const bool wake = posted_.empty();
  posted_.push_back(std::move(delivery));
  if (wake) {
    // Hand-over to the inbox's thread, queued: one wake-up drains everything
    // posted until it runs.
    QMetaObject::invokeMethod(this, "deliver_posted", Qt::QueuedConnection);
  }
}

void RunInbox::close() {
  std::deque<Delivery> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(posted_);
  }
  // dropped (and whatever it holds) goes here, outside the lock.
}

void RunInbox::deliver_posted() {
  std::deque<Delivery> deliveries;
  {
    std::lock_guard lock(mutex_);
    if (closed_) {
      return;
    }
    deliveries.swap(posted_);
  }
  for (Delivery& delivery : deliveries) {
    delivery();
  }
}

}  // namespace sms
