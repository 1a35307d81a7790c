#pragma once

// Only the messages someone waits for: on a shared public number, the texts
// of one service among everyone else's.

#include "text/types.h"

namespace sms {

// Whether a message counts for someone waiting for wanted: its service, its
// sender (source) or its content holds wanted, without regard to the case or
// the width of letters. An empty wanted takes every message. Texts are code
// page 936.
bool message_is_from(const Text& wanted, const Text& source, const Text& content);

}  // namespace sms
