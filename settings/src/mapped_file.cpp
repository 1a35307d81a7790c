#include "settings/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace sms {

MappedFile::MappedFile(const std::filesystem::path& file, std::size_t max_bytes) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    const auto size = static_cast<std::size_t>(status.st_size);
    too_large_ = size > max_bytes;
    if (!too_large_ && size > 0) {
      void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      if (data != MAP_FAILED) {
        mapped_ = static_cast<const char*>(data);
        mapped_size_ = size;
      }
    }
    readable_ = !too_large_ && (size == 0 || mapped_ != nullptr);
  } else if (!S_ISDIR(status.st_mode)) {
    char buffer[65536];
    for (;;) {
      const ssize_t count = ::read(fd, buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) {
        continue;
      }
      if (count <= 0) {
        readable_ = count == 0;
        break;
      }
      read_.append(buffer, static_cast<std::size_t>(count));
      if (read_.size() > max_bytes) {
        std::string().swap(read_);
        too_large_ = true;
        break;
      }
    }
  }
  ::close(fd);
}

MappedFile::~MappedFile() {
  if (mapped_ != nullptr) {
    ::munmap(const_cast<char*>(mapped_), mapped_size_);
  }
}

std::string_view MappedFile::bytes() const {
  return mapped_ != nullptr ? std::string_view(mapped_, mapped_size_) : std::string_view(read_);
}

}  // namespace sms
