#pragma once

// Putting outside text (the phone box, which a scraped page fills) into a
// request so that it stays one value: it can change neither the path, nor the
// query, nor the other form fields. The text is converted to UTF-8 first.

#include "text/types.h"

namespace sms {

// One percent-encoded path segment: the RFC 3986 unreserved characters
// (letters, digits, "-", ".", "_", "~") pass unchanged, every other UTF-8 byte
// becomes %XX, "/", "?", "#", "%" and spaces included.
Text encode_path_segment(const Text& text);

// One application/x-www-form-urlencoded value: letters, digits, "*", "-",
// ".", "_" pass unchanged, a space becomes "+", every other UTF-8 byte %XX.
Text encode_form_value(const Text& text);

}  // namespace sms
