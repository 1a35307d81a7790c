#pragma once

// The pages the benchmarks run on, and the job every downloaded page goes
// through: percent decoding with the UTF-8 to code page 936 conversion, then
// cutting every number out of it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/types.h"

namespace sms::bench {

inline constexpr std::size_t kMegabyte = 1024 * 1024;

// A number list page of at least `size` bytes, the same bytes on every call:
// HTML with Chinese UTF-8 text, percent-escaped links and "+86 ...</h3>"
// blocks, like the number lists of the sites.
std::string generated_page(std::size_t size);

// "page-10mb.html" for 10.
std::string page_file_name(int megabytes);

// The whole file, or nothing when it cannot be read.
std::optional<std::string> read_file(const std::string& path);

// The job: the page decoded and converted, every number cut out of it.
// Returns the number of pieces.
int decode_and_extract(std::string_view page, TextArray& numbers);

}  // namespace sms::bench
