#pragma once

// Where the history lives: $XDG_DATA_HOME/sms-receiver/history.sqlite3 when
// XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/sms-receiver/history.sqlite3; an empty path when
// neither variable is usable.

#include <filesystem>

namespace sms {

std::filesystem::path default_history_path();

}  // namespace sms
