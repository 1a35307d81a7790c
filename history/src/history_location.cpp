#include "history/history_location.h"

#include <cstdlib>

namespace sms {

std::filesystem::path default_history_path() {
  // A relative XDG_DATA_HOME is to be ignored, as if it were not set.
  if (const char* data = std::getenv("XDG_DATA_HOME");
      data != nullptr && std::filesystem::path(data).is_absolute()) {
    return std::filesystem::path(data) / "sms-receiver" / "history.sqlite3";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".local" / "share" / "sms-receiver" / "history.sqlite3";
  }
  return {};
}

}  // namespace sms
