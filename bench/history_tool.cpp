// The history's figures, for compare.py:
//
//   history_tool store FILE COUNT      stores COUNT messages arriving as pages of
//                                      20 records, as the program stores them
//   history_tool shell-sql FILE COUNT  the SQL that has the sqlite3 shell insert
//                                      the same rows into the same table of FILE,
//                                      one transaction per 20 rows, with the
//                                      program's durability settings
//   history_tool fill FILE TEXT COUNT  a history of COUNT messages (in large
//                                      transactions, to set up quickly), and the
//                                      same messages one a line in TEXT
//
// The messages are made from a fixed seed: numbers of several sites, senders,
// services and codes the way public numbers receive them.

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "codes/message_service.h"
#include "codes/verification_code.h"
#include "history/history_store.h"
#include "history_query_sql.h"
#include "search_folding.h"
#include "text/codepage.h"

namespace {

using sms::HistoryMessage;
using sms::HistoryPage;

class Messages {
 public:
  // The i-th message and the number, site it came to.
  struct Made {
    std::string site_id;
    std::string site_name;
    std::string number;
    std::string sender;  // UTF-8
    std::string content;
    std::string time;
  };

  Made make(std::uint64_t i) const {
    std::uint64_t state = i * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto next = [&state](std::uint64_t bound) {
      state ^= state >> 33;
      state *= 0xff51afd7ed558ccdULL;
      state ^= state >> 29;
      return state % bound;
    };
    static const std::array<const char*, 16> services{
        "云途出行", "京东", "淘宝",     "Telegram", "WhatsApp", "美团",   "拼多多",    "支付宝",
        "Google",   "抖音", "知了问答", "晴天银行", "Uber",     "饿了么", "Microsoft", "哔哩哔哩"};
    static const std::array<const char*, 6> templates{
        "【%s】验证码%d，5分钟内有效，请勿泄露。",
        "【%s】您的验证码是%d，用于登录，切勿告知他人。",
        "%s code %d. Do not share it.",
        "Your %s verification code is %d",
        "【%s】您的快递已到驿站，取件码%d。",
        "【%s】动态密码%d，您正在进行身份验证。"};
    const std::uint64_t site = next(4) + 1;
    const char* service = services[next(services.size())];
    const char* shape = templates[next(templates.size())];
    char content[256];
    std::snprintf(content, sizeof content, shape, service, static_cast<int>(100000 + next(900000)));
    char number[16];
    std::snprintf(number, sizeof number, "170%08d", static_cast<int>(next(500)));
    char time[32];
    std::snprintf(time, sizeof time, "2024-05-%02d %02d:%02d:%02d", static_cast<int>(1 + i % 28),
                  static_cast<int>(next(24)), static_cast<int>(next(60)),
                  static_cast<int>(next(60)));
    return {"interface" + std::to_string(site),
            "接口" + std::to_string(site),
            number,
            "1069" + std::to_string(next(100000)),
            content,
            time};
  }
};

constexpr std::uint64_t kPageSize = 20;

// Page p: messages p*20 .. p*20+19, all to one number of one site.
HistoryPage page_of(const Messages& messages, std::uint64_t page) {
  HistoryPage made;
  for (std::uint64_t i = page * kPageSize; i < (page + 1) * kPageSize; ++i) {
    const Messages::Made m = messages.make(i);
    if (made.messages.empty()) {
      made.site_id = m.site_id;
      made.site_name = m.site_name;
      made.number = m.number;
    }
    made.messages.push_back(
        {sms::utf8_to_ansi(m.sender), sms::utf8_to_ansi(m.content), sms::utf8_to_ansi(m.time)});
  }
  return made;
}

std::unique_ptr<sms::HistoryStore> open(const std::string& file) {
  sms::HistoryStore::Opened opened = sms::HistoryStore::open(file, {.keep_days = 0});
  if (!opened.store) {
    std::cerr << opened.fault->english << "\n";
    std::exit(1);
  }
  return std::move(opened.store);
}

int store(const std::string& file, std::uint64_t count) {
  auto history = open(file);
  const Messages messages;
  for (std::uint64_t page = 0; page < count / kPageSize; ++page) {
    history->store(page_of(messages, page));
  }
  return 0;
}

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    out += c;
    if (c == '\'') {
      out += '\'';
    }
  }
  return out + "'";
}

std::string optional_quoted(const std::optional<std::string>& text) {
  return text ? quoted(*text) : "NULL";
}

// The row the store would insert for a message, as SQL values.
std::string row_values(const Messages::Made& m, std::int64_t seen) {
  const sms::Text content = sms::utf8_to_ansi(m.content);
  const auto code = sms::find_verification_code(content);
  const auto service = sms::find_service(content);
  return "(" + quoted(m.site_id) + ", " + quoted(m.site_name) + ", " + quoted(m.number) + ", " +
         quoted(m.sender) + ", " + quoted(m.content) + ", " + quoted(m.time) + ", " +
         std::to_string(seen) + ", " +
         optional_quoted(code ? std::optional<std::string>(code->code) : std::nullopt) + ", " +
         optional_quoted(service ? std::optional<std::string>(sms::ansi_to_utf8(*service))
                                 : std::nullopt) +
         ", " + std::to_string(sms::history_detail::same_key(m.sender, m.content)) + ", " +
         quoted(sms::history_detail::fold_for_search(m.sender)) + ", " +
         quoted(sms::history_detail::fold_for_search(m.content)) + ")";
}

constexpr const char* kColumns =
    "INSERT INTO messages (site_id, site_name, number, sender, content, time, seen, code, "
    "service, same_key, folded_sender, folded_content) VALUES ";

int shell_sql(const std::string& file, std::uint64_t count) {
  open(file);  // the schema, as the program makes it
  const Messages messages;
  const std::int64_t seen = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
  std::string sql = "PRAGMA journal_mode = WAL;\nPRAGMA synchronous = FULL;\n";
  for (std::uint64_t page = 0; page < count / kPageSize; ++page) {
    sql += "BEGIN IMMEDIATE;\n";
    for (std::uint64_t i = page * kPageSize; i < (page + 1) * kPageSize; ++i) {
      sql += kColumns + row_values(messages.make(i), seen) + ";\n";
    }
    sql += "COMMIT;\n";
  }
  std::cout << sql;
  return 0;
}

int fill_history(const std::string& file, const std::string& text_file, std::uint64_t count) {
  { auto history = open(file); }
  std::ofstream lines(text_file, std::ios::binary);
  std::string sql = "PRAGMA journal_mode = WAL; PRAGMA synchronous = OFF; BEGIN;\n";
  const Messages messages;
  const std::int64_t start = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count() -
                             static_cast<std::int64_t>(count) * 100;
  std::string text;
  for (std::uint64_t i = 0; i < count; ++i) {
    const Messages::Made m = messages.make(i);
    sql += kColumns + row_values(m, start + static_cast<std::int64_t>(i) * 100) + ";\n";
    text += m.number + "\t" + m.site_id + "\t" + m.sender + "\t" + m.content + "\t" + m.time + "\n";
    if (i % 50000 == 49999) {
      sql += "COMMIT; BEGIN;\n";
      lines << text;
      text.clear();
    }
  }
  sql += "COMMIT;\n";
  lines << text;
  std::cout << sql;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "store") {
    return store(args[1], std::stoull(args[2]));
  }
  if (args.size() == 3 && args[0] == "shell-sql") {
    return shell_sql(args[1], std::stoull(args[2]));
  }
  if (args.size() == 4 && args[0] == "fill") {
    return fill_history(args[1], args[2], std::stoull(args[3]));
  }
  std::cerr
      << "usage: history_tool store FILE COUNT | shell-sql FILE COUNT | fill FILE TEXT COUNT\n";
  return 2;
}
