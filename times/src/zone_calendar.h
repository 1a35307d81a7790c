#pragma once

// A time zone's calendar: wall-clock times there to instants and back, on
// ICU's Gregorian calendar set strict, so that a date, hour or minute that
// does not exist (February 30, 24:00) is refused instead of rolled over, and
// so is a wall time the zone's clocks skipped when they were put forward.
// ICU's calendar library is loaded at the first use, from any thread.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace sms::detail {

struct CivilDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;
};

struct CivilTime {
  CivilDate date{};
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Whether ICU's zone data knows the name: the zones' own names and their
// aliases ("Asia/Shanghai", "PRC", "UTC"). Throws std::runtime_error, naming
// the library, when ICU cannot be loaded.
bool zone_known(std::string_view name);

// One zone's calendar, for the calling thread alone.
class ZoneCalendar {
 public:
  // The calling thread's calendar of the zone, made at its first use and
  // kept for the thread's life; nullptr for a zone ICU does not know. Throws
  // std::runtime_error when ICU cannot be loaded.
  static ZoneCalendar* of(std::string_view zone);

  ~ZoneCalendar();
  ZoneCalendar(const ZoneCalendar&) = delete;
  ZoneCalendar& operator=(const ZoneCalendar&) = delete;

  const std::string& zone() const { return zone_; }

  // The instant the wall-clock time stands for in the zone; nothing when no
  // such time exists there.
  std::optional<std::chrono::sys_seconds> instant_of(const CivilTime& time);

  // The date in the zone at the instant.
  CivilDate date_at(std::chrono::sys_seconds instant);

 private:
  // ICU's UCalendar, a pointer to an opaque object.
  ZoneCalendar(std::string zone, void* calendar);

  std::string zone_;
  void* calendar_;
};

}  // namespace sms::detail
