#include "scan_output.h"

#include <nlohmann/json.hpp>

#include <ostream>

#include "json_output.h"
#include "text/codepage.h"
#include "text/primitives.h"

namespace sms::cli {
namespace {

using json = nlohmann::ordered_json;

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

std::string country_of(const NumberScan& scan) {
  return ansi_to_utf8(trim_spaces(scan.country));
}

}  // namespace

std::string age_text(const std::optional<std::chrono::seconds>& age) {
  if (!age) {
    return "?";
  }
  const RoundedAge rounded = rounded_age(*age);
  constexpr const char* kUnits[] = {"s", "m", "h", "d"};
  return std::to_string(rounded.count) + kUnits[static_cast<int>(rounded.unit)];
}

std::string scan_line(const NumberScan& scan) {
  std::string line = ansi_to_utf8(scan.number) + '\t' + country_of(scan) + '\t';
  if (!scan.answered()) {
    return line + "-\t\t?\t\t" + failure_kind(scan.failure) + '\n';
  }
  line += std::to_string(scan.messages) + '\t' + ansi_to_utf8(scan.newest_time) + '\t' +
          age_text(scan.age) + '\t';
  for (std::size_t i = 0; i < scan.services.size(); ++i) {
    line += (i > 0 ? "," : "") + ansi_to_utf8(scan.services[i]);
  }
  return line + '\n';
}

std::string scan_json(const NumberScan& scan) {
  json services = json::array();
  for (const Text& service : scan.services) {
    services.push_back(ansi_to_utf8(service));
  }
  const bool answered = scan.answered();
  const json object = {
      {"number", ansi_to_utf8(scan.number)},
      {"country", country_of(scan)},
      {"messages", answered ? json(scan.messages) : json(nullptr)},
      {"newest_time",
       answered && scan.messages > 0 ? json(ansi_to_utf8(scan.newest_time)) : json(nullptr)},
      {"age_seconds", scan.age ? json(scan.age->count()) : json(nullptr)},
      {"services", services},
      {"used_by", scan.used_by ? json(*scan.used_by) : json(nullptr)},
      {"error", answered ? json(nullptr) : json(failure_kind(scan.failure))},
  };
  return object.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

ScanProgress::ScanProgress(std::ostream& err, bool shown, std::size_t pages)
    : err_(err), shown_(shown), pages_(pages) {}

void ScanProgress::page_done() {
  ++done_;
  if (!shown_) {
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (done_ == pages_ || now - last_drawn_ >= kRedrawEvery) {
    last_drawn_ = now;
    draw();
  }
}

void ScanProgress::draw() {
  // Back to the line's start, the line cleared, then the count.
  err_ << "\r\033[Ksms-fetch: " << done_ << " of " << pages_ << " pages read";
  err_.flush();
  drawn_ = true;
}

void ScanProgress::clear() {
  if (drawn_) {
    err_ << "\r\033[K";
    err_.flush();
    drawn_ = false;
  }
}

}  // namespace sms::cli
