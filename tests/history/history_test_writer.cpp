// history-test-writer FILE NAME PAGES: stores PAGES pages of 20 messages
// into the history FILE, the same pages whoever runs it (so that two
// writers store the same messages at once), and prints "stored N" after
// each page is committed, N the pages so far. PAGES 0: until killed, each
// page new. Not a test: the tests of several writers run it.

#include <cstdio>
#include <string>

#include "history/history_store.h"
#include "text/codepage.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: history-test-writer FILE NAME PAGES\n");
    return 2;
  }
  const std::string name = argv[2];
  const int pages = std::stoi(argv[3]);
  sms::HistoryStore::Opened opened = sms::HistoryStore::open(argv[1]);
  if (!opened.store) {
    std::fprintf(stderr, "%s\n", opened.fault->english.c_str());
    return 1;
  }
  for (int page = 0; pages == 0 || page < pages; ++page) {
    sms::HistoryPage stored{"interface1", "接口1", "17012345678", {}};
    for (int i = 0; i < 20; ++i) {
      // pages 0: every message this writer's own; else the same for all.
      const std::string tag = pages == 0 ? name + " " : "";
      stored.messages.push_back(
          {"1069", sms::utf8_to_ansi(tag + "验证码 " + std::to_string(100000 + page * 20 + i)),
           "2024-05-01 08:30:05"});
    }
    try {
      opened.store->store(stored);
    } catch (const sms::HistoryFailure& failure) {
      std::fprintf(stderr, "%s\n", failure.what());
      return 1;
    }
    std::printf("stored %d\n", page + 1);
    std::fflush(stdout);
  }
  return 0;
}
