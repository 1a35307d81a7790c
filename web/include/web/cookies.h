#pragma once

// Cookie texts ("a=1; b=2") carried from call to call without a cookie store.

#include "text/types.h"

namespace sms {

// The part of text before the first marker at or after start (below 1 means
// 1); "" when the marker does not occur.
Text text_before(const Text& text, const Text& marker, int start = 1, bool ignore_case = false);

// The cookie text to send: every "Cookie:" (any case) removed when present.
Text cookie_text_to_send(const Text& send_cookies);

// The first name=value pair of every "Set-Cookie" line of the response
// headers, joined by "; ".
Text gather_received_cookies(const Text& response_headers);

// Merges received into sent (spaces removed from both, written back): the
// received members first, then the sent members whose names the response did
// not set; "=deleted" members and exact repeats dropped. Leaves the result in
// sent and returns a copy.
Text merge_cookie_text(Text& sent, Text& received);

// The text before the first "=" of a member, trimmed; the whole member trimmed
// when it holds no "=".
Text cookie_name(const Text& member);

bool has_cookie_named(const TextArray& list, const Text& name);

// Split at separator and joined again, keeping only the first of equal members.
Text remove_duplicates(const Text& text, const Text& separator);

// 1-based position of the first member equal to text, or -1.
int find_member(const TextArray& list, const Text& text);

}  // namespace sms
