// page-memory: the peak memory of one run, in sms-fetch and in the window,
// against pages of every awkward shape up to the 64 MiB limit of a response:
// number lists of interface 1, message pages of interface 1 and message
// answers of interface 2, read whole (sms-fetch inbox; the window's polling,
// which reads every record too). Each run is a process of its own, so its
// peak resident size (from wait4) is the run's alone.
//
//   page-memory SMS_FETCH_PATH [ONLY]
//
// With ONLY, just the pages whose name holds that text.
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
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/number_list.h"
#include "text/codepage.h"

namespace {

constexpr std::size_t kMebibyte = 1024 * 1024;
constexpr const char* kPhoneNumber = "13900000001";

// What the page is: a number list of interface 1 (GET /), or a number's
// message page of interface 1 (GET /info/86….html) or 2 (the answer to POST
// /admin/redis/smslistSB.php).
enum class RunKind { numbers, message };

struct PageShape {
  const char* name;
  std::string (*make)();
  RunKind kind = RunKind::numbers;
  int interface_number = 1;
};

// Interface 1's message page: its blocks between two "<!--End Share-->".
std::string shared(const std::string& inside) {
  return "<!--End Share-->" + inside + "<!--End Share-->";
}

std::string repeated(const std::string& piece, std::size_t size) {
  std::string text;
  text.reserve(size + piece.size());
  while (text.size() < size) {
    text += piece;
  }
  return text;
}

// "\u4e2d\u6587" for "中文", as the interface-2 site writes its JSON.
std::string json_escaped(std::u16string_view units) {
  std::string escaped;
  for (const char16_t unit : units) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(unit));
    escaped += buffer;
  }
  return escaped;
}

// Records of the interface-2 answer, their texts all escapes, up to size.
std::string escaped_messages(std::size_t size) {
  const std::string record =
      std::string("{\"PhoNum\":\"") + kPhoneNumber + "\",\"smsNumber\":\"" +
      json_escaped(u"１０６９０") + "\",\"smsContent\":\"" +
      json_escaped(u"【示例】您的验证码是７３１５０８，五分钟内有效，请勿泄露。") +
      "\",\"smsDate\":\"2024-05-01 08:30:05\"}";
  std::string page = "{\"code\":\"200\",\"msg\":\"success\",\"data\":[" + record;
  while (page.size() + record.size() + 3 < size) {
    page += "," + record;
  }
  return page + "]}";
}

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
    {"60 MiB of \\u-escaped messages (interface 2)",
     [] { return escaped_messages(60 * kMebibyte); }, RunKind::message, 2},
    {"60 MiB of messages, 1000 read (interface 1)",
     [] {
       return shared(
           repeated("<div class=\"direct-chat-msg\"><div class=\"header-phone\">10690001</div>"
                    "<div class=\"header-time\">2024-05-01 08:30:05</div><div class=\"msg-body\">"
                    "【示例】您的验证码是731508，五分钟内有效，请勿泄露。</div></div>\n",
                    60 * kMebibyte));
     },
     RunKind::message},
    {"a record marker a million times, no field (interface 1)",
     [] { return shared(repeated("header-phone\">", 1'000'000 * 14)); }, RunKind::message},
    {"60 MiB of records without a field (interface 1)",
     [] { return shared(repeated("header-phone\">x", 60 * kMebibyte)); }, RunKind::message},
    {"60 MiB of records of two bytes (interface 2)",
     [] { return "{\"code\":\"200\",\"data\":[" + repeated("{\"", 60 * kMebibyte) + "]}"; },
     RunKind::message, 2},
};

// The peak resident size of the program run with args, in KiB; nullopt when
// it did not end with status 0 (a run that failed proves nothing).
std::optional<long> peak_kib_of(const std::vector<std::string>& args) {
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
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return usage.ru_maxrss;  // KiB on Linux
}

// The window's part: open it on the site, fetch the numbers (or poll the
// number's messages until the first entry is in the log), wait for the run
// to be done, leave.
int run_window(RunKind kind, int interface_number, const char* base_url) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "page-memory";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  sms::MainWindow window(sms::SiteUrls{{base_url, base_url, base_url, base_url}});
  if (kind == RunKind::numbers) {
    window.按钮2->click();
    const bool listed = QTest::qWaitFor(
        [&] {
          return window.running_runs() == 0 && window.rows_waiting() == 0 &&
                 window.超级列表框1->topLevelItemCount() > 0;
        },
        120000);
    return listed ? 0 : 1;
  }
  // Polling asks again every 4 s: it stops once the first entry is in, and
  // the runs still going are waited for.
  (interface_number == 2 ? window.单选框2 : window.单选框1)->click();
  window.write_text(kPhoneNumber);
  window.按钮1->click();
  const bool logged = QTest::qWaitFor(
      [&] { return window.log_text().find(sms::utf8_to_ansi("信息内容")) != std::string::npos; },
      120000);
  window.按钮1->click();
  return logged && QTest::qWaitFor([&] { return window.running_runs() == 0; }, 120000) ? 0 : 1;
}

// "134 MiB (2.2x)", or "failed".
std::string peak_text(std::optional<long> kib, double size_mib) {
  if (!kib) {
    return "failed";
  }
  const double mib = static_cast<double>(*kib) / 1024.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.0f MiB (%.1fx)", mib, mib / size_mib);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--window") {
    return run_window(std::string(argv[2]) == "message" ? RunKind::message : RunKind::numbers,
                      std::atoi(argv[3]), argv[4]);
  }
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: page-memory SMS_FETCH_PATH [ONLY]\n");
    return 2;
  }
  const std::string only = argc == 3 ? argv[2] : "";
  std::map<std::string, std::string> pages;
  httplib::Server server;
  server.Get(R"(/(\d+)/)", [&](const httplib::Request& request, httplib::Response& reply) {
    reply.set_content(pages.at(request.matches[1]), "text/html; charset=utf-8");
  });
  server.Get(R"(/(\d+)/info/86\d+\.html)",
             [&](const httplib::Request& request, httplib::Response& reply) {
               reply.set_content(pages.at(request.matches[1]), "text/html; charset=utf-8");
             });
  server.Post(R"(/(\d+)/admin/redis/smslistSB.php)",
              [&](const httplib::Request& request, httplib::Response& reply) {
                reply.set_content(pages.at(request.matches[1]), "application/json; charset=utf-8");
              });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) {
    std::this_thread::yield();
  }

  std::printf("| page | size | sms-fetch peak | window peak |\n|---|---|---|---|\n");
  for (std::size_t i = 0; i < kShapes.size(); ++i) {
    if (std::string(kShapes[i].name).find(only) == std::string::npos) {
      continue;
    }
    const std::string key = std::to_string(i);
    pages[key] = kShapes[i].make();
    const double size_mib = static_cast<double>(pages[key].size()) / kMebibyte;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/" + key;
    const bool message = kShapes[i].kind == RunKind::message;
    const std::string interface_number = std::to_string(kShapes[i].interface_number);
    const std::vector<std::string> fetch_args =
        message ? std::vector<std::string>{argv[1], "inbox",      "-i",         interface_number,
                                           "-n",    kPhoneNumber, "--base-url", url}
                : std::vector<std::string>{argv[1], "numbers", "-i", "1", "--base-url", url};
    const std::string fetch = peak_text(peak_kib_of(fetch_args), size_mib);
    const std::string window =
        peak_text(peak_kib_of({"/proc/self/exe", "--window", message ? "message" : "numbers",
                               interface_number, url}),
                  size_mib);
    std::printf("| %s | %.1f MiB | %s | %s |\n", kShapes[i].name, size_mib, fetch.c_str(),
                window.c_str());
    std::fflush(stdout);
    pages.erase(key);
  }
  server.stop();
  serving.join();
  return 0;
}
