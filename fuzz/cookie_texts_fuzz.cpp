// Cookie texts carried from call to call: gathering the "Set-Cookie" lines of
// response headers, and merging what a response set into what was sent.
//
// An input is up to three texts separated by zero bytes: response headers,
// the cookie text sent and, when present, a received cookie text to merge
// (otherwise the one gathered from the headers). The same bytes are also the
// recipe of response headers built line by line, whose cookies must be
// gathered exactly.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "text/primitives.h"
#include "web/cookies.h"

namespace {

using sms::Text;
using sms::TextArray;
using sms::fuzz::check;
using sms::fuzz::some_spaces;
using sms::fuzz::whole_text;

bool is_deleted(const Text& member) {
  return sms::text_right(member, 8) == "=deleted";
}

// 0-based index of the first element equal to text, or -1.
int index_of(const TextArray& list, const Text& text) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == text) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// 0-based index of the first element whose cookie name is name, or -1.
int index_of_name(const TextArray& list, const Text& name) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (sms::cookie_name(list[i]) == name) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void check_gathered(const Text& headers, const Text& gathered) {
  check(gathered.size() <= headers.size(), "gathering never makes text");
  if (headers.find("Set-Cookie: ") == Text::npos) {
    check(gathered.empty(), "no cookie without a Set-Cookie line");
  }
}

// What the merge promises: the members the response set (none deleted, no
// repeats) in their order, then the first sent member of every name the
// response did not set, in the sent order; no spaces, no "=deleted" member,
// no exact repeat; the result both left in the sent text and returned.
void check_merge(const Text& sent_before, const Text& received_before) {
  Text sent = sent_before;
  Text received = received_before;
  const Text merged = sms::merge_cookie_text(sent, received);
  check(merged == sent, "the merged text is left in the sent text and returned");
  check(received == sms::remove_spaces(received_before), "the received text loses its spaces");

  const TextArray old_members = sms::split_text(sms::remove_spaces(sent_before), ";");
  const TextArray new_members = sms::split_text(received, ";");
  const TextArray members = sms::split_text(merged, "; ");

  int last_new = -1;
  int last_old = -1;
  bool old_seen = false;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const Text& member = members[i];
    check(sms::remove_spaces(member) == member, "a merged member holds no space");
    check(!is_deleted(member), "no deleted member is kept");
    check(index_of(members, member) == static_cast<int>(i), "no member is repeated");
    const int in_new = index_of(new_members, member);
    if (in_new >= 0) {
      check(!old_seen, "the received members come first");
      check(in_new > last_new, "the received members keep their order");
      last_new = in_new;
      continue;
    }
    const Text name = sms::cookie_name(member);
    check(index_of_name(new_members, name) == -1,
          "a sent member whose name the response set is not carried over");
    const int in_old = index_of_name(old_members, name);
    check(in_old >= 0 && old_members[static_cast<std::size_t>(in_old)] == member,
          "only the first sent member of a name is carried over");
    check(in_old > last_old, "the sent members keep their order");
    last_old = in_old;
    old_seen = true;
  }

  for (const Text& member : new_members) {
    if (!member.empty() && !is_deleted(member)) {
      check(index_of(members, member) >= 0, "every received member is kept");
    }
  }
  for (std::size_t i = 0; i < old_members.size(); ++i) {
    const Text& member = old_members[i];
    const Text name = sms::cookie_name(member);
    if (!member.empty() && !is_deleted(member) && index_of_name(new_members, name) == -1 &&
        index_of_name(old_members, name) == static_cast<int>(i)) {
      check(index_of(members, member) >= 0, "a sent cookie the response did not set is kept");
    }
  }

  // The merged text in its usual form, with one member per name, is merged
  // into nothing unchanged.
  bool usual_form = merged == sms::fuzz::joined(members, "; ");
  for (std::size_t i = 0; i < members.size() && usual_form; ++i) {
    usual_form = !members[i].empty() &&
                 index_of_name(members, sms::cookie_name(members[i])) == static_cast<int>(i);
  }
  if (usual_form) {
    Text again = merged;
    Text nothing;
    check(sms::merge_cookie_text(again, nothing) == merged, "a merged text merges into itself");
  }
}

// Response headers built line by line: a status line, Set-Cookie lines with
// or without attributes, other headers between them.
void check_built_headers(FuzzedDataProvider& data) {
  TextArray lines = {"HTTP/1.1 200 OK"};
  TextArray expected;
  for (int cookies = data.ConsumeIntegralInRange(0, 5); cookies > 0; --cookies) {
    if (data.ConsumeBool()) {
      lines.push_back("X-" + whole_text(data, 12, u":\r\n") + ": " + whole_text(data, 20, u"\r\n"));
    }
    // No ":" in a name or value: a line without attributes loses every
    // "Set-Cookie:" it holds, as the gathering rule says.
    const Text name = whole_text(data, 12, u"=;:\r\n");
    const Text value =
        data.ConsumeBool() ? "deleted" : some_spaces(data) + whole_text(data, 20, u";:\r\n");
    Text attributes;
    if (data.ConsumeBool()) {
      attributes = "; Path=/; HttpOnly";
    } else if (data.ConsumeBool()) {
      attributes = ";" + whole_text(data, 20, u"\r\n");
    }
    lines.push_back("Set-Cookie: " + name + "=" + value + attributes);
    expected.push_back(sms::trim_spaces(name + "=" + value));
  }
  const Text headers = sms::fuzz::joined(lines, "\r\n") + "\r\n\r\n";
  const Text gathered = sms::gather_received_cookies(headers);
  check(gathered == sms::fuzz::joined(expected, "; "), "built headers give their cookies");

  Text sent;
  for (int members = data.ConsumeIntegralInRange(0, 4); members > 0; --members) {
    sent += some_spaces(data) + whole_text(data, 12, u";") + some_spaces(data) + ";";
  }
  check_merge(sent, gathered);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  TextArray parts;
  std::size_t start = 0;
  while (parts.size() < 3 && start <= size) {
    std::size_t end = start;
    while (end < size && bytes[end] != 0) {
      ++end;
    }
    parts.emplace_back(reinterpret_cast<const char*>(bytes) + start, end - start);
    start = end + 1;
  }
  const Text& headers = parts[0];
  const Text sent = parts.size() > 1 ? parts[1] : Text{};

  const Text gathered = sms::gather_received_cookies(headers);
  check_gathered(headers, gathered);
  check_merge(sent, parts.size() > 2 ? parts[2] : gathered);

  FuzzedDataProvider data(bytes, size);
  check_built_headers(data);
  return 0;
}
