#pragma once

// The window's start-up texts.

#include "text/types.h"

namespace sms {

// The window caption and the feedback line, decoded from the Base64 forms
// they are stored in.
Text stored_caption();
Text stored_feedback_line();

// The usage text, two lines ending in CR LF.
Text usage_text();

}  // namespace sms
