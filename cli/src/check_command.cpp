// sms-fetch check: which sites work and why not, from their pages on line or
// from a page saved from one of them.

#include "check_command.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "json_output.h"
#include "result_output.h"
#include "settings/mapped_file.h"
#include "sites/page_charset.h"
#include "sites/page_parsers.h"
#include "sites/sample_sites_hint.h"
#include "sites/site_check.h"
#include "text/codepage.h"
#include "text/primitives.h"
#include "web/http_request.h"

namespace sms::cli {
namespace {

using json = nlohmann::ordered_json;

// Indent -1 keeps the value on one line, and ensure_ascii false leaves characters outside ASCII as
// they are. With the replace handler, bytes that are not valid UTF-8 come out as U+FFFD; the
// default handler would throw.
std::string dump(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

const char* verdict_words(SiteVerdict verdict) {
  switch (verdict) {
    case SiteVerdict::works:
      return "works";
    case SiteVerdict::no_answer:
      return "no answer";
    case SiteVerdict::error_page:
      return "error page";
    case SiteVerdict::rate_limited:
      return "asked to wait (the site asks to be asked again later)";
    case SiteVerdict::blocked:
      return "blocked (the site puts a browser check in front of its pages; this program does "
             "not run one)";
    case SiteVerdict::layout_changed:
      break;
  }
  return "layout no longer fits";
}

const char* verdict_word(SiteVerdict verdict) {
  switch (verdict) {
    case SiteVerdict::works:
      return "works";
    case SiteVerdict::no_answer:
      return "no_answer";
    case SiteVerdict::error_page:
      return "error_page";
    case SiteVerdict::rate_limited:
      return "rate_limited";
    case SiteVerdict::blocked:
      return "blocked";
    case SiteVerdict::layout_changed:
      break;
  }
  return "layout_changed";
}

// An answer that held no page: "HTTP 429 in 3 ms, asked to wait 60 s",
// "HTTP 403 in 3 ms, a browser check"; "" for any other failure.
std::string answer_without_page(HttpFailure failure, int status, std::chrono::seconds wait,
                                std::chrono::milliseconds time) {
  const std::string head =
      "HTTP " + std::to_string(status) + " in " + std::to_string(time.count()) + " ms, ";
  if (failure == HttpFailure::rate_limited) {
    return head + "asked to wait " + std::to_string(wait.count()) + " s";
  }
  if (failure == HttpFailure::blocked) {
    return head + "a browser check";
  }
  return {};
}

// "; the list declares charset gb2312 (in its Content-Type header): set
// charset = "gbk"", or "".
std::string charset_part(const std::string& page, const std::optional<CharsetMismatch>& mismatch) {
  if (!mismatch) {
    return {};
  }
  std::string part = "; " + page + " declares charset " + mismatch->declared.name + " (in " +
                     (mismatch->declared.in_header ? "its Content-Type header" : "a <meta> tag") +
                     ")";
  if (!mismatch->set) {
    return part + ", which this program does not read";
  }
  return part + ": set charset = \"" + charset_key_value(*mismatch->set) + "\" in the definition";
}

json charset_json(const std::optional<CharsetMismatch>& mismatch) {
  if (!mismatch) {
    return nullptr;
  }
  return {{"declared", mismatch->declared.name},
          {"in", mismatch->declared.in_header ? "header" : "meta"},
          {"set", mismatch->set ? json(charset_key_value(*mismatch->set)) : json(nullptr)}};
}

// what is a singular noun whose plural takes a plain "s": 0 gives "no numbers", 1 gives "1 number"
// and 12 gives "12 numbers".
std::string count_of(std::size_t count, const std::string& what) {
  return count == 0   ? "no " + what + "s"
         : count == 1 ? "1 " + what
                      : std::to_string(count) + " " + what + "s";
}

// "a", "a and b", "a, b and c".
std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) {
      text += i + 1 == words.size() ? " and " : ", ";
    }
    text += words[i];
  }
  return text;
}

// Dumping the marker as JSON quotes it and escapes control characters, so a marker that holds a
// line break still leaves the report on one line. It is converted first because dump expects
// UTF-8.
std::string marker_text(const MissingMarker& missing) {
  return missing.key + " " + dump(ansi_to_utf8(missing.marker));
}

// "; not found: numbers.number.left "+86"", or "".
std::string not_found(const std::vector<MissingMarker>& missing) {
  std::vector<std::string> markers;
  for (const MissingMarker& marker : missing) {
    markers.push_back(marker_text(marker));
  }
  return markers.empty() ? "" : "; not found: " + joined(markers);
}

// "timeout", or "page 3: timeout, page 7: connection" when the pages differ.
std::string no_answer_kinds(const std::vector<UnansweredPage>& unanswered, bool name_pages) {
  std::vector<std::string> kinds;
  for (const UnansweredPage& page : unanswered) {
    kinds.push_back((name_pages ? "page " + std::to_string(page.page) + ": " : "") +
                    failure_kind(page.failure));
  }
  return joined(kinds);
}

std::string list_part(const SiteProbe& probe) {
  const NumberRunResult& numbers = probe.numbers;
  const bool several = numbers.page_count > 1;
  if (static_cast<int>(numbers.unanswered.size()) >= numbers.page_count) {
    bool alike = true;
    for (const UnansweredPage& page : numbers.unanswered) {
      alike = alike && page.failure == numbers.unanswered.front().failure;
    }
    if (alike) {
      const UnansweredPage& page = numbers.unanswered.front();
      if (std::string answer =
              answer_without_page(page.failure, page.status, numbers.wait, probe.numbers_time);
          !answer.empty()) {
        return "list: " + answer;
      }
      return std::string("list: no answer (") + failure_kind(page.failure) + ")";
    }
    return "list: no answer (" + no_answer_kinds(numbers.unanswered, several) + ")";
  }
  std::string part = "list: ";
  if (several) {
    part += std::to_string(numbers.page_count) + " pages, ";
  }
  if (!numbers.unanswered.empty()) {
    part += std::to_string(numbers.unanswered.size()) + " without answer (" +
            no_answer_kinds(numbers.unanswered, true) + "), ";
  }
  part += "HTTP " + std::to_string(numbers.status) + " in " +
          std::to_string(probe.numbers_time.count()) + " ms, " +
          count_of(numbers.rows.size(), "number");
  if (numbers.cut) {
    part += " (the list was cut there)";
  }
  return part;
}

// Each of the three fields goes into one list or the other: sender and time without content give
// "sender and time found, content not".
std::string fields_found(const MessagePageReading& reading) {
  std::vector<std::string> found;
  std::vector<std::string> lacking;
  (reading.sender_found ? found : lacking).push_back("sender");
  (reading.content_found ? found : lacking).push_back("content");
  (reading.time_found ? found : lacking).push_back("time");
  if (found.empty()) {
    return "no field found";
  }
  return joined(found) + " found" + (lacking.empty() ? "" : ", " + joined(lacking) + " not");
}

// "the time", "the sender and the content".
std::string lacking_fields(const FoundFields& found) {
  std::vector<std::string> lacking;
  for (const auto& [is_found, name] :
       {std::pair{found.sender, "the sender"}, std::pair{found.content, "the content"},
        std::pair{found.time, "the time"}}) {
    if (!is_found) {
      lacking.emplace_back(name);
    }
  }
  return joined(lacking);
}

// ", 3 records (record 2 lacks the time)": the records read, and those that
// lack a field, the first few by name.
std::string records_part(const MessagePageReading& reading) {
  constexpr std::size_t kNamed = 5;
  std::string part =
      ", " + (reading.records_cut
                  ? "more than " + std::to_string(reading.record_count) + " records (the first " +
                        std::to_string(reading.record_count) + " read)"
                  : count_of(reading.record_count, "record"));
  const std::vector<IncompleteRecord>& incomplete = reading.incomplete_records;
  if (incomplete.empty()) {
    return part;
  }
  std::vector<std::string> named;
  for (std::size_t i = 0; i < incomplete.size() && i < kNamed; ++i) {
    named.push_back("record " + std::to_string(incomplete[i].record) + " lacks " +
                    lacking_fields(incomplete[i].found));
  }
  std::string gaps;
  for (const std::string& one : named) {
    gaps += (gaps.empty() ? "" : "; ") + one;
  }
  if (incomplete.size() > kNamed) {
    gaps += "; " + count_of(incomplete.size() - kNamed, "more record") + " lack a field";
  }
  return part + " (" + gaps + ")";
}

json records_json(const MessagePageReading& reading) {
  json incomplete = json::array();
  for (const IncompleteRecord& record : reading.incomplete_records) {
    json lacks = json::array();
    for (const auto& [found, name] :
         {std::pair{record.found.sender, "sender"}, std::pair{record.found.content, "content"},
          std::pair{record.found.time, "time"}}) {
      if (!found) {
        lacks.push_back(name);
      }
    }
    incomplete.push_back({{"record", record.record}, {"lacks", std::move(lacks)}});
  }
  return {{"count", reading.record_count},
          {"cut", reading.records_cut},
          {"incomplete", std::move(incomplete)}};
}

std::string message_part(const SiteProbe& probe) {
  const MessageRunResult& message = *probe.message;
  std::string part = "message of " + ansi_to_utf8(*probe.first_number) + ": ";
  if (!message.site_answered()) {
    if (std::string answer =
            answer_without_page(message.failure, message.status, message.wait, probe.message_time);
        !answer.empty()) {
      return part + answer;
    }
    return part + "no answer (" + failure_kind(message.failure) + ")";
  }
  return part + "HTTP " + std::to_string(message.status) + " in " +
         std::to_string(probe.message_time.count()) + " ms, " +
         fields_found(probe.message_reading) + records_part(probe.message_reading);
}

std::string check_line(const SiteProbe& probe) {
  std::string line = probe.id + ": " + verdict_words(probe.verdict) + "; " + list_part(probe);
  if (probe.message) {
    line += "; " + message_part(probe);
  }
  std::vector<MissingMarker> missing = probe.numbers_missing;
  missing.insert(missing.end(), probe.message_reading.missing.begin(),
                 probe.message_reading.missing.end());
  return line + not_found(missing) + charset_part("the list", probe.numbers_charset) +
         charset_part("the message page", probe.message_charset) + "\n";
}

json missing_json(const std::vector<MissingMarker>& missing) {
  // Starts as an array, since a default json value is null: with nothing missing the output is [],
  // which a script can loop over like any other.
  json markers = json::array();
  for (const MissingMarker& marker : missing) {
    markers.push_back({{"key", marker.key}, {"marker", ansi_to_utf8(marker.marker)}});
  }
  return markers;
}

std::string check_json(const SiteProbe& probe) {
  const NumberRunResult& numbers = probe.numbers;
  json unanswered = json::array();
  for (const UnansweredPage& page : numbers.unanswered) {
    unanswered.push_back({{"page", page.page}, {"error", failure_kind(page.failure)}});
  }
  json value = {
      {"site", probe.id},
      {"interface", probe.interface_number > 0 ? json(probe.interface_number) : json(nullptr)},
      {"verdict", verdict_word(probe.verdict)},
      {"works", probe.works()},
      {"list",
       {{"pages", numbers.page_count},
        {"unanswered", std::move(unanswered)},
        {"status", numbers.status},
        {"ms", probe.numbers_time.count()},
        {"numbers", numbers.rows.size()},
        {"cut", numbers.cut},
        {"missing", missing_json(probe.numbers_missing)},
        {"charset", charset_json(probe.numbers_charset)}}},
      {"message", nullptr}};
  if (!numbers.unanswered.empty() &&
      numbers.unanswered.front().failure == HttpFailure::rate_limited) {
    value["list"]["wait_seconds"] = numbers.wait.count();
  }
  if (probe.message) {
    const MessageRunResult& message = *probe.message;
    const MessagePageReading& reading = probe.message_reading;
    value["message"] = {
        {"number", ansi_to_utf8(*probe.first_number)},
        {"error", message.site_answered() ? json(nullptr) : json(failure_kind(message.failure))},
        {"status", message.status},
        {"ms", probe.message_time.count()},
        {"found",
         {{"sender", reading.sender_found},
          {"content", reading.content_found},
          {"time", reading.time_found}}},
        {"records", records_json(reading)},
        {"missing", missing_json(reading.missing)},
        {"charset", charset_json(probe.message_charset)}};
    if (message.failure == HttpFailure::rate_limited) {
      value["message"]["wait_seconds"] = message.wait.count();
    }
  }
  return dump(value) + "\n";
}

}  // namespace

int run_check(const Arguments& arguments, const LoadedSites& sites, std::ostream& out,
              std::ostream& err) {
  std::vector<const CatalogSite*> named;
  if (arguments.sites.empty()) {
    for (const CatalogSite& site : sites.catalog.sites) {
      named.push_back(&site);
    }
  }
  for (const std::string& id : arguments.sites) {
    const CatalogSite* site = sites.catalog.find(id);
    // Names are looked up before anything is fetched, so one unknown id among good ones ends the
    // command with no request sent and nothing on out.
    if (site == nullptr) {
      err << "sms-fetch: " << unknown_site(id) << "\n";
      return 2;
    }
    named.push_back(site);
  }

  // chosen, targets and probes run in parallel: index i must mean the same site in all three,
  // since the loop below pairs probes[i] with chosen[i].
  std::vector<ChosenSite> chosen;
  std::vector<SiteTarget> targets;
  for (const CatalogSite* site : named) {
    chosen.push_back(sites.choose(*site));
    targets.push_back(chosen.back().target);
  }
  const std::vector<SiteProbe> probes = probe_sites(targets, {.proxy = sites.settings.proxy});

  bool all_work = true;
  std::string hint;
  for (std::size_t i = 0; i < probes.size(); ++i) {
    const SiteProbe& probe = probes[i];
    all_work = all_work && probe.works();
    out << (arguments.json ? check_json(probe) : check_line(probe));
    // The hint is taken from the first site it applies to, judged by that site's first unanswered
    // page, and is said once however many sites failed.
    if (hint.empty() && !probe.numbers.unanswered.empty() &&
        sample_sites_hint_applies(chosen[i], probe.numbers.unanswered.front().failure)) {
      hint = sample_sites_hint_text(sites.settings_file, sites.sites_folder);
    }
  }
  // Flushed before the hint is written, so that on a terminal the hint comes after the results.
  out.flush();
  if (!hint.empty()) {
    err << "sms-fetch: " << hint << "\n";
    err.flush();
  }
  return all_work ? 0 : 1;
}

int run_check_page(const Arguments& arguments, const LoadedSites& sites, std::ostream& out,
                   std::ostream& err) {
  const std::string& id = arguments.sites.front();
  const CatalogSite* site = sites.catalog.find(id);
  if (site == nullptr) {
    err << "sms-fetch: " << unknown_site(id) << "\n";
    return 2;
  }
  const MappedFile file(*arguments.page, static_cast<std::size_t>(kMaxResponseBytes));
  if (file.too_large() || !file.readable()) {
    err << "sms-fetch: " << *arguments.page
        << (file.too_large() ? ": larger than a site's page may be (64 MiB)\n"
                             : ": cannot be read\n");
    return 2;
  }
  const Text page = decode_page(file.bytes(), site->definition.charset);
  const std::string head = id + " on " + *arguments.page + ": ";
  const std::string charset =
      charset_part("the page", charset_mismatch(site->definition, {}, page));

  if (arguments.page_kind == PageKind::numbers) {
    const NumberPageReading reading = read_number_page(site->definition, page);
    out << head << count_of(reading.list.rows.size(), "number")
        << (reading.list.cut ? " (the list was cut there)" : "") << not_found(reading.missing)
        << charset << "\n";
    // The rows a piece at a time, each piece turned into UTF-8 in one go:
    // a long list costs neither a conversion per cell nor a copy of itself.
    constexpr std::size_t kPieceBytes = 64 * 1024;
    Text rows;
    for (std::size_t i = 0; i < reading.list.rows.size(); ++i) {
      const NumberRow& row = reading.list.rows[i];
      rows.append(row.sequence).append("\t").append(row.country).append("\t").append(row.number);
      rows += '\n';
      if (rows.size() >= kPieceBytes || i + 1 == reading.list.rows.size()) {
        out << ansi_to_utf8(rows);
        rows.clear();
      }
    }
    out.flush();
    return reading.list.rows.empty() ? 1 : 0;
  }

  const MessagePageReading reading = read_message_page(site->definition, page);
  out << head << fields_found(reading) << records_part(reading) << not_found(reading.missing)
      << charset << "\n"
      << "sender\t" << ansi_to_utf8(reading.message.source) << "\n"
      << "content\t" << ansi_to_utf8(reading.message.content) << "\n"
      << "time\t" << ansi_to_utf8(reading.message.time) << "\n";
  out.flush();
  return reading.all_found() ? 0 : 1;
}

}  // namespace sms::cli
