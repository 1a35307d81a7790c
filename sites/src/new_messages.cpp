#include "sites/new_messages.h"

namespace sms {

void NewMessages::restart() {
  started_ = false;
  seen_.clear();
  order_.clear();
}

bool NewMessages::remember(const Message& message) {
  const auto [place, inserted] = seen_.insert({message.source, message.content});
  if (!inserted) {
    return false;
  }
  order_.push_back(&*place);
  if (order_.size() > kRemembered) {
    seen_.erase(*order_.front());
    order_.pop_front();
  }
  return true;
}

std::vector<Message> NewMessages::take(const std::string& site_id, const Text& phone_number,
                                       const std::vector<Message>& records) {
  if (started_ && (site_id != site_id_ || phone_number != phone_number_)) {
    restart();
  }
  const bool first = !started_;
  started_ = true;
  site_id_ = site_id;
  phone_number_ = phone_number;

  // The page lists the newest first; what is new is told oldest first.
  std::vector<Message> fresh;
  for (auto record = records.rbegin(); record != records.rend(); ++record) {
    if (remember(*record) && !first) {
      fresh.push_back(*record);
    }
  }
  return fresh;
}

}  // namespace sms
