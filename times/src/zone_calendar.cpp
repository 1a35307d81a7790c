#include "zone_calendar.h"

#include <dlfcn.h>
#include <unicode/ucal.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace sms::detail {
namespace {

// ICU's functions carry its version in their names (ucal_open is ucal_open_72
// in ICU 72): the header's renaming macro gives the name the library exports.
#define SMS_ICU_SYMBOL_TEXT(name) #name
#define SMS_ICU_SYMBOL(function) SMS_ICU_SYMBOL_TEXT(function)

struct CalendarFunctions {
  decltype(&::ucal_open) open;
  decltype(&::ucal_close) close;
  decltype(&::ucal_setAttribute) set_attribute;
  decltype(&::ucal_clear) clear;
  decltype(&::ucal_setDateTime) set_date_time;
  decltype(&::ucal_getMillis) get_millis;
  decltype(&::ucal_setMillis) set_millis;
  decltype(&::ucal_get) get;
  decltype(&::ucal_getCanonicalTimeZoneID) canonical_zone;
};

const CalendarFunctions& load_calendar() {
  void* const library = ::dlopen(SMS_ICU_I18N_SONAME, RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) {
    const char* const reason = ::dlerror();
    throw std::runtime_error(std::string("ICU's calendar could not be loaded: ") +
                             (reason != nullptr ? reason : SMS_ICU_I18N_SONAME));
  }
  auto functions = std::make_unique<CalendarFunctions>();
  const auto resolve = [library](auto& function, const char* name) {
    void* const found = ::dlsym(library, name);
    if (found == nullptr) {
      throw std::runtime_error(std::string("ICU (" SMS_ICU_I18N_SONAME ") has no ") + name);
    }
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(found);
  };
  resolve(functions->open, SMS_ICU_SYMBOL(ucal_open));
  resolve(functions->close, SMS_ICU_SYMBOL(ucal_close));
  resolve(functions->set_attribute, SMS_ICU_SYMBOL(ucal_setAttribute));
  resolve(functions->clear, SMS_ICU_SYMBOL(ucal_clear));
  resolve(functions->set_date_time, SMS_ICU_SYMBOL(ucal_setDateTime));
  resolve(functions->get_millis, SMS_ICU_SYMBOL(ucal_getMillis));
  resolve(functions->set_millis, SMS_ICU_SYMBOL(ucal_setMillis));
  resolve(functions->get, SMS_ICU_SYMBOL(ucal_get));
  resolve(functions->canonical_zone, SMS_ICU_SYMBOL(ucal_getCanonicalTimeZoneID));
  // Never freed, like the library: threads may read times while the
  // program exits.
  return *functions.release();
}

const CalendarFunctions& icu() {
  // A failed load throws out of the initialisation, so the next call tries
  // again and says the same.
  static const CalendarFunctions& functions = load_calendar();
  return functions;
}

// A zone's name in UTF-16, as ICU takes it; nothing for a name that is no
// zone's (zone names are ASCII).
std::optional<std::u16string> zone_id(std::string_view name) {
  if (name.empty() || name.size() > 64) {
    return std::nullopt;
  }
  std::u16string id;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
      return std::nullopt;
    }
    id += static_cast<char16_t>(c);
  }
  return id;
}

bool known_by_icu(const std::u16string& id) {
  UChar canonical[128];
  UBool system = false;
  UErrorCode status = U_ZERO_ERROR;
  icu().canonical_zone(id.data(), static_cast<int32_t>(id.size()), canonical, 128, &system,
                       &status);
  return U_SUCCESS(status) && system;
}

UCalendar* handle(void* calendar) {
  return static_cast<UCalendar*>(calendar);
}

// The calling thread's calendars; closed when the thread ends.
thread_local std::vector<std::unique_ptr<ZoneCalendar>> thread_calendars;

}  // namespace

bool zone_known(std::string_view name) {
  const std::optional<std::u16string> id = zone_id(name);
  return id && known_by_icu(*id);
}

ZoneCalendar* ZoneCalendar::of(std::string_view zone) {
  for (const std::unique_ptr<ZoneCalendar>& calendar : thread_calendars) {
    if (calendar->zone() == zone) {
      return calendar.get();
    }
  }
  const std::optional<std::u16string> id = zone_id(zone);
  if (!id || !known_by_icu(*id)) {
    return nullptr;  // ICU would give an unknown zone GMT's rules
  }
  UErrorCode status = U_ZERO_ERROR;
  UCalendar* const calendar =
      icu().open(id->data(), static_cast<int32_t>(id->size()), "en_US", UCAL_GREGORIAN, &status);
  if (U_FAILURE(status) || calendar == nullptr) {
    if (calendar != nullptr) {
      icu().close(calendar);
    }
    return nullptr;
  }
  icu().set_attribute(calendar, UCAL_LENIENT, 0);
  thread_calendars.push_back(
      std::unique_ptr<ZoneCalendar>(new ZoneCalendar(std::string(zone), calendar)));
  return thread_calendars.back().get();
}

ZoneCalendar::ZoneCalendar(std::string zone, void* calendar)
    : zone_(std::move(zone)), calendar_(calendar) {}

ZoneCalendar::~ZoneCalendar() {
  icu().close(handle(calendar_));
}

std::optional<std::chrono::sys_seconds> ZoneCalendar::instant_of(const CivilTime& time) {
  // A wall time the clocks passed twice (when they were put back) stands
  // for two instants, and neither is taken: both are asked for, and must
  // agree.
  std::optional<UDate> instants[2];
  const UCalendarWallTimeOption options[2] = {UCAL_WALLTIME_FIRST, UCAL_WALLTIME_LAST};
  for (int i = 0; i < 2; ++i) {
    UErrorCode status = U_ZERO_ERROR;
    icu().clear(handle(calendar_));
    icu().set_attribute(handle(calendar_), UCAL_REPEATED_WALL_TIME, options[i]);
    icu().set_date_time(handle(calendar_), time.date.year, time.date.month - 1, time.date.day,
                        time.hour, time.minute, time.second, &status);
    const UDate millis = icu().get_millis(handle(calendar_), &status);
    if (U_FAILURE(status)) {
      return std::nullopt;  // a strict calendar refuses fields that name no time
    }
    instants[i] = millis;
  }
  if (*instants[0] != *instants[1]) {
    return std::nullopt;
  }
  return std::chrono::sys_seconds(
      std::chrono::seconds(static_cast<long long>(std::floor(*instants[0] / 1000.0))));
}

CivilDate ZoneCalendar::date_at(std::chrono::sys_seconds instant) {
  UErrorCode status = U_ZERO_ERROR;
  icu().set_millis(handle(calendar_),
                   static_cast<UDate>(instant.time_since_epoch().count()) * 1000.0, &status);
  CivilDate date;
  date.year = icu().get(handle(calendar_), UCAL_YEAR, &status);
  date.month = icu().get(handle(calendar_), UCAL_MONTH, &status) + 1;
  date.day = icu().get(handle(calendar_), UCAL_DATE, &status);
  return date;
}

}  // namespace sms::detail
