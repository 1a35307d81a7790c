#pragma once

// A file's bytes for reading in one go, up to a limit: a regular file is
// mapped into memory, as iconv and the like read their input, so its pages
// are neither copied nor faulted in one at a time; anything else (a pipe) is
// read whole.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace sms {

class MappedFile {
 public:
  // Check readable() and too_large() before bytes().
  MappedFile(const std::filesystem::path& file, std::size_t max_bytes);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool readable() const { return readable_; }
  bool too_large() const { return too_large_; }
  std::string_view bytes() const;

 private:
  const char* mapped_ = nullptr;
  std::size_t mapped_size_ = 0;
  std::string read_;  // what was read, when it could not be mapped
  bool readable_ = false;
  bool too_large_ = false;
};

}  // namespace sms
