#include "kept_history.h"

#include <ostream>

#include "history/history_location.h"
#include "page_history.h"

namespace sms::cli {

void say_history_fault(const HistoryFault& fault, std::ostream& err) {
  err << "sms-fetch: " << fault.english << "\n";
  err.flush();
}

KeptHistory::KeptHistory(const Arguments& arguments, const HistorySettings& settings,
                         std::ostream& err)
    : on_(!arguments.no_history && settings.keep), settings_(settings), err_(err) {}

KeptHistory::~KeptHistory() = default;

void KeptHistory::keep(const MessageRunResult& result, const Text& phone_number) {
  if (!on_) {
    return;
  }
  const std::optional<HistoryPage> page = history_page(result, phone_number);
  if (!page) {
    return;
  }
  if (!opened_) {
    opened_ = true;
    const std::filesystem::path file = default_history_path();
    if (file.empty()) {
      on_ = false;
      err_ << "sms-fetch: the history has no place: neither XDG_DATA_HOME nor HOME is set; going "
              "on without the history\n";
      err_.flush();
      return;
    }
    HistoryStore::Opened opened = HistoryStore::open(file, {.keep_days = settings_.keep_days});
    if (opened.notice) {
      say_history_fault(*opened.notice, err_);
    }
    if (!opened.store) {
      on_ = false;
      say_history_fault(*opened.fault, err_);
      return;
    }
    store_ = std::move(opened.store);
    try {
      store_->remove_expired();
    } catch (const HistoryFailure& failure) {
      on_ = false;
      store_.reset();
      say_history_fault(failure.fault(), err_);
      return;
    }
  }
  try {
    store_->store(*page);
  } catch (const HistoryFailure& failure) {
    on_ = false;
    store_.reset();
    say_history_fault(failure.fault(), err_);
  }
}

}  // namespace sms::cli
