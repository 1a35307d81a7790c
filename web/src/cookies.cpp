/*
 * Handles cookies purely as text: finds them in response headers, merges them with those sent
 * before and prepares the text for the next request. gather_received_cookies produces the "a=1;
 * b=2" form that merge_cookie_text accepts as its received side. Positions count from 1
 * throughout, and -1 means not found.
 */
#include "web/cookies.h"

#include <optional>

#include "text/extract.h"
#include "text/primitives.h"

namespace sms {
namespace {

const Text kMemberSeparator = "; ";

// Removes the separator left behind the last member.
Text without_trailing(const Text& text, const Text& separator) {
  // Cuts by length alone, without looking at what it removes: "a=1; " has five characters and
  // keeps three.
  return text_left(text, text_length(text) - text_length(separator));
}

}  // namespace

Text text_before(const Text& text, const Text& marker, int start, bool ignore_case) {
  const int position = find_text(text, marker, start < 1 ? 1 : start, ignore_case);
  if (position == -1) {
    return {};
  }
  // The position counts from 1, so one less is the length of the part before the marker: in "a=1"
  // the "=" is at 2, which leaves "a".
  return text_left(text, position - 1);
}

Text cookie_text_to_send(const Text& send_cookies) {
  if (!send_cookies.empty() && find_text(send_cookies, "Cookie:", 1, true) != -1) {
    return replace_text(send_cookies, "Cookie:", "", 1, std::nullopt, false);
  }
  return send_cookies;
}

Text gather_received_cookies(const Text& response_headers) {
  Text received;
  for (const Text& piece : split_text(response_headers, "\r\n")) {
    // A line without ": ", such as the status line, yields "" here and is skipped as well.
    if (text_before(piece, ": ") != "Set-Cookie") {
      continue;
    }
    // Only the first name=value pair counts; the attributes after it do not.
    const Text value = find_text(piece, ";") != -1
                           ? extract_between(piece, "Set-Cookie:", ";")
                           : replace_text(piece, "Set-Cookie:", "", 1, std::nullopt, false);
    received += trim_spaces(value) + kMemberSeparator;
  }
  // Without any cookie the text is still empty, and the test keeps the cut from being applied to
  // it.
  if (text_right(received, text_length(kMemberSeparator)) == kMemberSeparator) {
    received = without_trailing(received, kMemberSeparator);
  }
  return received;
}

Text merge_cookie_text(Text& sent, Text& received) {
  // Turns "a=1; b=2" into "a=1;b=2", so that the split at ";" below gives members without a
  // leading blank.
  sent = remove_spaces(sent);
  received = remove_spaces(received);
  const TextArray old_members = split_text(sent, ";");
  // Starting from the received members gives them precedence: an old member is added only if its
  // name is not there yet.
  TextArray members = split_text(received, ";");
  for (const Text& member : old_members) {
    // The test sees the members carried over before it, so only the first
    // old member of a name survives.
    if (!has_cookie_named(members, cookie_name(member))) {
      array_append(members, member);
    }
  }
  // Deleted cookies are dropped only after the merge. A received "a=deleted" first keeps the old
  // "a=1" out and is then left out itself, so the cookie disappears; filtering earlier would bring
  // the old value back.
  Text merged;
  for (const Text& member : members) {
    if (text_right(member, 8) != "=deleted") {
      merged += member + kMemberSeparator;
    }
  }
  // The name test above covers only old members, so a pair received twice is still present twice
  // until this step.
  sent = remove_duplicates(without_trailing(merged, kMemberSeparator), kMemberSeparator);
  return sent;
}

Text cookie_name(const Text& member) {
  const int equals = find_text(member, "=");
  if (equals == -1) {
    return trim_spaces(member);
  }
  return trim_spaces(text_left(member, equals - 1));
}

bool has_cookie_named(const TextArray& list, const Text& name) {
  for (const Text& member : list) {
    if (texts_equal(cookie_name(member), name)) {
      return true;
    }
  }
  return false;
}

Text remove_duplicates(const Text& text, const Text& separator) {
  TextArray kept;
  Text result;
  for (const Text& piece : split_text(text, separator)) {
    // Whole members are compared, not names: "a=1; b=2; a=1" becomes "a=1; b=2", while "a=1; a=2"
    // stays as it is.
    if (find_member(kept, piece) == -1) {
      array_append(kept, piece);
      result += piece + separator;
    }
  }
  return without_trailing(result, separator);
}

int find_member(const TextArray& list, const Text& text) {
  for (int i = 1; i <= array_size(list); ++i) {
    if (texts_equal(array_element(list, i), text)) {
      return i;
    }
  }
  return -1;
}

}  // namespace sms
