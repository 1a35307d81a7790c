/*
 * Reads a whole file into memory up to a byte limit, and tells a missing, unreadable or oversized
 * one apart in the returned value. Failures of open, fstat and read pass through one helper that
 * words errno in English and Chinese. The descriptor is closed on each way out.
 */
#include "settings/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/codepage.h"

namespace sms {

using namespace sms::literals;

namespace {

SmallFile cannot_read(int error) {
  SmallFile file;
  if (error == EACCES || error == EPERM) {
    file.problem = SettingProblem{"permission denied", "没有读取权限"_gbk};
  } else {
    const std::string reason = std::strerror(error);
    file.problem = SettingProblem{"cannot be read: " + reason, utf8_to_ansi("无法读取：" + reason)};
  }
  return file;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  // A copy would close the same descriptor twice.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

SmallFile read_small_file(const std::filesystem::path& path, std::size_t max_bytes) {
  SmallFile file;
  if (path.empty()) {
    file.missing = true;
    return file;
  }
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) {
      file.missing = true;
      return file;
    }
    return cannot_read(errno);
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) {
    return cannot_read(errno);
  }
  // A read-only open succeeds on a folder; without this test read would fail with EISDIR.
  if (S_ISDIR(status.st_mode)) {
    file.problem = SettingProblem{"it is a folder, not a file", "这是文件夹，不是文件"_gbk};
    return file;
  }

  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      // The result is a fresh one, so bytes already read are dropped.
      return cannot_read(errno);
    }
    if (count == 0) {
      break;
    }
    file.bytes.append(buffer, static_cast<std::size_t>(count));
    // With a limit of 5000, two full reads make 8192 and end the loop; exactly 5000 bytes pass.
    if (file.bytes.size() > max_bytes) {
      file.bytes.clear();
      file.too_large = true;
      return file;
    }
  }
  return file;
}

}  // namespace sms
