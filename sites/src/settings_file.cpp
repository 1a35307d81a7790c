/*
 * Reads the settings file into memory and sorts the result into missing, unreadable or read. The
 * descriptor is opened first, then checked and read through the same handle, and each failure
 * leaves with its problem worded in English and Chinese. Bytes read before a failure are not
 * returned.
 */
#include "settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/codepage.h"

namespace sms {

using namespace sms::literals;

namespace {

SettingsFileContent cannot_read(int error) {
  if (error == EACCES || error == EPERM) {
    return {false, {}, SettingProblem{"permission denied", "没有读取权限"_gbk}};
  }
  const std::string reason = std::strerror(error);
  return {
      false, {}, SettingProblem{"cannot be read: " + reason, utf8_to_ansi("无法读取：" + reason)}};
}

// Owns the descriptor and closes it on each return path; copying is off because two owners would
// close the same number twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

SettingsFileContent read_settings_file(const std::filesystem::path& file) {
  if (file.empty()) {
    return {true, {}, std::nullopt};
  }
  // Opened once and then inspected, so that what is checked is what is read.
  const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    // ENOENT alone counts as missing; other errors, such as ENOTDIR, are reported.
    if (errno == ENOENT) {
      return {true, {}, std::nullopt};
    }
    return cannot_read(errno);
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) {
    return cannot_read(errno);
  }
  // Opening a folder with O_RDONLY succeeds, so it has to be caught here.
  if (S_ISDIR(status.st_mode)) {
    return {false, {}, SettingProblem{"it is a folder, not a file", "这是文件夹，不是文件"_gbk}};
  }

  SettingsFileContent content;
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
    if (count < 0) {
      // A signal interrupted the read before any data came, so it is tried again.
      if (errno == EINTR) {
        continue;
      }
      return cannot_read(errno);
    }
    if (count == 0) {
      break;
    }
    content.bytes.append(buffer, static_cast<std::size_t>(count));
    // Tested after each chunk, so at most 4096 bytes beyond the limit are held; exactly 64 KiB
    // still passes.
    if (content.bytes.size() > kMaxSettingsFileBytes) {
      return {false,
              {},
              SettingProblem{"it is larger than 64 KiB, too large for a settings file",
                             "文件超过 64 KiB，不像是设置文件"_gbk}};
    }
  }
  return content;
}

}  // namespace sms
