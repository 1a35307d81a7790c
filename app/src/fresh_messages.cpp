/*
 * Keeps each sender and content pair twice, in a set for lookup and in a queue for age; both
 * change together, so the set never outgrows the queue.
 */
#include "fresh_messages.h"

namespace sms {

void FreshMessages::restart() {
  started_ = false;
  seen_.clear();
  order_.clear();
}

bool FreshMessages::is_fresh(int interface_number, const Text& phone_number,
                             const Message& message) {
  if (started_ && (interface_number != interface_number_ || phone_number != phone_number_)) {
    restart();
  }
  const bool first = !started_;
  started_ = true;
  interface_number_ = interface_number;
  phone_number_ = phone_number;

  Seen key{message.source, message.content};
  if (!seen_.insert(key).second) {
    return false;
  }
  order_.push_back(std::move(key));
  // The 4097th pair evicts the oldest, which would count as fresh if it came again.
  if (order_.size() > kRemembered) {
    seen_.erase(order_.front());
    order_.pop_front();
  }
  return !first;
}

}  // namespace sms
