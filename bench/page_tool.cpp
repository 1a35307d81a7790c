// The benchmark pages outside the benchmark, for comparisons with other
// programs:
//
//   text_page_tool write DIR    writes the 1 MB and 10 MB pages into DIR
//   text_page_tool run FILE     runs the page job once on FILE and prints the
//                               number of pieces and the peak resident size
//                               of the process in KB

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "pages.h"
#include "settings/mapped_file.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: text_page_tool write DIR | run FILE\n");
  return 2;
}

int write_pages(const std::string& folder) {
  for (const int megabytes : {1, 10}) {
    const std::string path = folder + "/" + sms::bench::page_file_name(megabytes);
    const std::string page = sms::bench::generated_page(megabytes * sms::bench::kMegabyte);
    std::ofstream file(path, std::ios::binary);
    if (!file.write(page.data(), static_cast<std::streamsize>(page.size()))) {
      std::fprintf(stderr, "text_page_tool: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s %zu bytes\n", path.c_str(), page.size());
  }
  return 0;
}

// The peak resident size of this process alone. getrusage would report at
// least that of the process that started this one, whose pages this process
// shared until it was executed.
long peak_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::stol(line.substr(6));
    }
  }
  return 0;
}

int run_job(const std::string& path) {
  const sms::MappedFile page(path, std::string_view::npos);
  if (!page.readable()) {
    std::fprintf(stderr, "text_page_tool: cannot read %s\n", path.c_str());
    return 1;
  }
  sms::TextArray numbers;
  sms::bench::decode_and_extract(page.bytes(), numbers);
  std::printf("page_bytes=%zu pieces=%zu peak_kb=%ld\n", page.bytes().size(), numbers.size(),
              peak_kb());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "write" && argc == 3) {
    return write_pages(argv[2]);
  }
  if (command == "run" && argc == 3) {
    return run_job(argv[2]);
  }
  return usage();
}
