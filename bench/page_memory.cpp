// page-memory: the peak memory of one number run, in sms-fetch and in the
// window, against pages of every awkward shape up to the 64 MiB limit of a
// response. Each run is a process of its own, so its peak resident size
// (from wait4) is the run's alone.
//
//   page-memory SMS_FETCH_PATH
//
// Prints, for each page: its size, the peak of each front, and the peak as a
// multiple of the page.

#include <fcntl.h>
#include <httplib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/number_list.h"

namespace {

constexpr std::size_t kMebibyte = 1024 * 1024;

struct PageShape {
  const char* name;
  std::string (*make)();
};

std::string numbers_only(std::size_t size) {
  std::string page;
  page.reserve(size);
  for (long long i = 0; page.size() + 40 < size; ++i) {
    page += "<h3>+86 " + std::to_string(13000000000LL + i) + "</h3>\n";
  }
  return page + std::string(size - page.size(), ' ');
}

const std::vector<PageShape> kShapes{
    {"60 MiB of filler, 3 numbers",
     [] { return "<h3>+86 13900000001</h3>" + std::string(60 * kMebibyte, ' '); }},
    {"60 MiB, numbers all through (bound: 100 000 rows)",
     [] { return numbers_only(60 * kMebibyte); }},
    {"60 MiB of Chinese UTF-8 and escapes",
     [] {
       std::string page;
       while (page.size() < 60 * kMebibyte) {
         page += "中文页面%E4%B8%AD%E6%96%87<h3>+86 13900000001</h3>";
       }
       return page;
     }},
    {"+86 40 000 times, one </h3> (overlapping pieces)",
     [] {
       std::string page;
       for (int i = 0; i < 40000; ++i) {
         page += "+86";
       }
       return page + "</h3>";
     }},
    {"+86 for 16 MiB, one </h3> (overlapping pieces)",
     [] {
       std::string page;
       while (page.size() < 16 * kMebibyte) {
         page += "+86";
       }
       return page + "</h3>";
     }},
};

long peak_kib_of(const std::vector<std::string>& args) {
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv;
    for (const std::string& arg : args) {
      argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  return usage.ru_maxrss;  // KiB on Linux
}

// The window's part: open it on the site, fetch the numbers, wait for the
// list to be whole, leave.
int run_window(const char* base_url) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "page-memory";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  sms::MainWindow window(sms::SiteUrls{{base_url, base_url, base_url, base_url}});
  window.按钮2->click();
  const bool done = QTest::qWaitFor(
      [&] {
        return window.running_runs() == 0 && window.rows_waiting() == 0 &&
               window.超级列表框1->topLevelItemCount() > 0;
      },
      120000);
  return done ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--window") {
    return run_window(argv[2]);
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: page-memory SMS_FETCH_PATH\n");
    return 2;
  }
  std::map<std::string, std::string> pages;
  httplib::Server server;
  server.Get(R"(/(\d+)/)", [&](const httplib::Request& request, httplib::Response& reply) {
    reply.set_content(pages.at(request.matches[1]), "text/html; charset=utf-8");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) {
    std::this_thread::yield();
  }

  std::printf("| page | size | sms-fetch peak | window peak |\n|---|---|---|---|\n");
  for (std::size_t i = 0; i < kShapes.size(); ++i) {
    const std::string key = std::to_string(i);
    pages[key] = kShapes[i].make();
    const double size_mib = static_cast<double>(pages[key].size()) / kMebibyte;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/" + key;
    const double fetch_mib =
        peak_kib_of({argv[1], "numbers", "-i", "1", "--base-url", url}) / 1024.0;
    const double window_mib = peak_kib_of({"/proc/self/exe", "--window", url}) / 1024.0;
    std::printf("| %s | %.1f MiB | %.0f MiB (%.1fx) | %.0f MiB (%.1fx) |\n", kShapes[i].name,
                size_mib, fetch_mib, fetch_mib / size_mib, window_mib, window_mib / size_mib);
    std::fflush(stdout);
    pages.erase(key);
  }
  server.stop();
  serving.join();
  return 0;
}
