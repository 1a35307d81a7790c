// Number lists of growing length through the two fronts: the window's list
// (click on 按钮2 until every row is in the list) and sms-fetch's rows
// (printed to a string). Each run fetches a page of N numbers from a loopback
// site, parses it and fills the list, so the cost of filling shows as the
// growth from 10 000 to 100 000 rows.

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "app/main_window.h"
#include "app/number_list.h"
#include "commands.h"
#include "sites/built_in_sites.h"

namespace {

// Serves interface 1's home page with a given count of numbers at /<count>/.
class NumberListSite {
 public:
  NumberListSite() {
    server_.Get(R"(/(\d+)/)", [this](const httplib::Request& request, httplib::Response& reply) {
      reply.set_content(page(std::stoi(request.matches[1])), "text/html; charset=utf-8");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) {
      std::this_thread::yield();
    }
  }
  ~NumberListSite() {
    server_.stop();
    thread_.join();
  }

  // Interface 1 at /<count>, so the runs ask for /<count>/.
  sms::SiteUrls urls(int count) const {
    const std::string base =
        "http://127.0.0.1:" + std::to_string(port_) + "/" + std::to_string(count);
    return sms::SiteUrls{{base, base, base, base}};
  }

 private:
  const std::string& page(int count) {
    std::lock_guard lock(mutex_);
    std::string& text = pages_[count];
    if (text.empty()) {
      for (int i = 1; i <= count; ++i) {
        text += "<div><h3>+86 " + std::to_string(13000000000LL + i) + "</h3></div>\n";
      }
    }
    return text;
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::map<int, std::string> pages_;
};

NumberListSite& site() {
  static NumberListSite instance;
  return instance;
}

void window_list(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  sms::MainWindow window(site().urls(count));
  for (auto _ : state) {
    window.按钮2->click();
    while (window.超级列表框1->topLevelItemCount() != count || window.rows_waiting() != 0) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
  }
  state.counters["rows"] = count;
}

void sms_fetch_rows(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  sms::cli::Arguments arguments;
  arguments.command = sms::cli::Command::numbers;
  arguments.interface_number = 1;
  sms::cli::FetchSetup setup;
  setup.site.target = {sms::built_in_definition(1), site().urls(count).of(1)};
  for (auto _ : state) {
    std::ostringstream out;
    std::ostringstream err;
    benchmark::DoNotOptimize(sms::cli::run_numbers(arguments, setup, out, err));
    benchmark::DoNotOptimize(out.str().size());
  }
  state.counters["rows"] = count;
}

BENCHMARK(window_list)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(sms_fetch_rows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
