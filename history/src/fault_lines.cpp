/*
 * Builds the history's faults as plain values: each function fills in the kind and words the same
 * event twice, in English and in code page 936 Chinese. Reasons and paths go into the English line
 * as they come and are converted from UTF-8 for the Chinese one. The file itself is neither opened
 * nor changed here.
 */
#include "fault_lines.h"

#include "text/codepage.h"
#include "text/primitives.h"

namespace sms::history_detail {

using namespace sms::literals;

namespace {

Text shown(const std::filesystem::path& file) {
  return utf8_to_ansi(file.string());
}

const std::string kGoingOn = "; going on without the history";
// Carries the "\r\n" that HistoryFault::chinese must end in, so it has to be the last piece of a
// line.
const Text kGoingOnChinese = "，本次不再使用历史记录。\r\n"_gbk;

}  // namespace

HistoryFault unwritable_fault(const std::filesystem::path& file, const std::string& why) {
  return {HistoryFaultKind::unwritable,
          "the history " + file.string() + " cannot be written (" + why + ")" + kGoingOn,
          concat_text("历史记录 "_gbk, shown(file), " 无法写入（"_gbk, utf8_to_ansi(why), "）"_gbk,
                      kGoingOnChinese)};
}

// The digits are the same bytes in UTF-8 and code page 936, so they go into the Chinese line
// without conversion.
HistoryFault locked_fault(const std::filesystem::path& file, long long seconds) {
  const std::string after = std::to_string(seconds);
  return {HistoryFaultKind::locked,
          "the history " + file.string() + " was locked by another program for over " + after +
              " s" + kGoingOn,
          concat_text("历史记录 "_gbk, shown(file), " 被其他程序锁定超过 "_gbk, Text(after),
                      " 秒"_gbk, kGoingOnChinese)};
}

HistoryFault full_fault(const std::filesystem::path& file) {
  return {HistoryFaultKind::full,
          "the disk holding the history " + file.string() + " is full" + kGoingOn,
          concat_text("历史记录 "_gbk, shown(file), " 所在的磁盘已满"_gbk, kGoingOnChinese)};
}

// The history goes on in a new file, so neither closing phrase about going on without it is used,
// and the Chinese line brings its own "\r\n".
HistoryFault moved_aside_fault(const std::filesystem::path& file,
                               const std::filesystem::path& broken, const std::string& why) {
  return {HistoryFaultKind::moved_aside,
          "the history " + file.string() + " could not be read (" + why + "); it was moved to " +
              broken.string() + " and a new one started",
          concat_text("历史记录 "_gbk, shown(file), " 无法读取（"_gbk, utf8_to_ansi(why),
                      "），已移到 "_gbk, shown(broken), "，并新建了一个。\r\n"_gbk)};
}

// A file of schema 3, read while kHistorySchemaVersion is 2, gives "(schema 3; this one reads up
// to 2)".
HistoryFault newer_schema_fault(const std::filesystem::path& file, long long version) {
  const std::string found = std::to_string(version);
  const std::string known = std::to_string(kHistorySchemaVersion);
  return {
      HistoryFaultKind::newer_schema,
      "the history " + file.string() + " was written by a newer version of this program " +
          "(schema " + found + "; this one reads up to " + known + "); it is left as it is" +
          kGoingOn,
      concat_text("历史记录 "_gbk, shown(file), " 由更新版本的本程序写成（格式 "_gbk, Text(found),
                  "，本程序只能读到 "_gbk, Text(known), "），未作改动"_gbk, kGoingOnChinese)};
}

HistoryFault other_fault(const std::filesystem::path& file, const std::string& why) {
  return {HistoryFaultKind::other,
          "the history " + file.string() + " failed (" + why + ")" + kGoingOn,
          concat_text("历史记录 "_gbk, shown(file), " 出错（"_gbk, utf8_to_ansi(why), "）"_gbk,
                      kGoingOnChinese)};
}

}  // namespace sms::history_detail
