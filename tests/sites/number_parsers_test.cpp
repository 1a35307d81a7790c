// The number pages of every interface read without a server: what is cut, in
// which order the rows come, what the country column holds.

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "sites/page_parsers.h"
#include "support/site_test_support.h"

namespace sms::test {
namespace {

struct RowUtf8 {
  std::string sequence;
  std::string country;
  std::string number;
  bool operator==(const RowUtf8&) const = default;
};

void PrintTo(const RowUtf8& row, std::ostream* out) {
  *out << "{" << row.sequence << "|" << row.country << "|" << row.number << "}";
}

struct NumberCase {
  std::string name;
  int interface_number;
  std::map<std::string, std::string> pages;  // path -> UTF-8 body
  std::vector<RowUtf8> rows;
};

void PrintTo(const NumberCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<RowUtf8> utf8_rows(const std::vector<NumberRow>& rows) {
  std::vector<RowUtf8> out;
  for (const NumberRow& row : rows) {
    out.push_back({utf8(row.sequence), utf8(row.country), utf8(row.number)});
  }
  return out;
}

// The page text a run parses: the root page, or interface 4's ten index
// pages joined in page order (a missing one adds nothing).
Text page_text_of(int interface_number, const std::map<std::string, std::string>& pages) {
  std::vector<std::string> paths{"/"};
  if (interface_number == 4) {
    paths.clear();
    for (int page = 1; page <= 10; ++page) {
      paths.push_back("/index/" + std::to_string(page));
    }
  }
  Text text;
  for (const std::string& path : paths) {
    if (const auto found = pages.find(path); found != pages.end()) {
      text += decode_page(Bytes(found->second.begin(), found->second.end()));
    }
  }
  return text;
}

class NumberParsers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberParsers, ListThePageNumbersInPageOrder) {
  const NumberCase& c = GetParam();
  EXPECT_EQ(
      utf8_rows(parse_numbers(c.interface_number, page_text_of(c.interface_number, c.pages)).rows),
      c.rows);
}

std::string index_page(const std::vector<std::string>& numbers) {
  std::string body = "<ul>";
  for (const std::string& number : numbers) {
    body += "<li><span>+86 " + number + "</span></li>";
  }
  return body + "</ul>";
}

std::map<std::string, std::string> ten_index_pages(int per_page) {
  std::map<std::string, std::string> pages;
  for (int page = 1; page <= 10; ++page) {
    std::vector<std::string> numbers;
    for (int i = 1; i <= per_page; ++i) {
      numbers.push_back(std::to_string(17000000000LL + page * 100 + i));
    }
    pages["/index/" + std::to_string(page)] = index_page(numbers);
  }
  return pages;
}

std::vector<RowUtf8> rows_of_ten_pages(int per_page, const std::string& skip_page = "") {
  std::vector<RowUtf8> rows;
  for (int page = 1; page <= 10; ++page) {
    if (std::to_string(page) == skip_page) {
      continue;
    }
    for (int i = 1; i <= per_page; ++i) {
      rows.push_back({std::to_string(rows.size() + 1), " +86",
                      std::to_string(17000000000LL + page * 100 + i)});
    }
  }
  return rows;
}

std::vector<NumberCase> number_cases() {
  std::vector<NumberCase> cases;
  cases.push_back(
      {"interface1_three_blocks",
       1,
       {{"/",
         "<h1>号码</h1><div><h3>+86 17000000001</h3><h4>中国</h4></div>"
         "<div><h3>+86 17000000002 </h3></div><div><h3>+86  17000000003</h3></div>"}},
       {{"1", "+86", "17000000001"}, {"2", "+86", "17000000002"}, {"3", "+86", "17000000003"}}});
  cases.push_back({"interface1_empty_piece_and_unclosed_last",
                   1,
                   {{"/", "<h3>+86</h3><h3>+86 17000000002</h3><p>+86 17000000009</p>"}},
                   {{"1", "+86", ""}, {"2", "+86", "17000000002"}}});
  cases.push_back({"interface1_full_width_spaces_trimmed_tabs_kept",
                   1,
                   {{"/", "<h3>+86　17000000001　</h3><h3>+86\t17000000002</h3>"}},
                   {{"1", "+86", "17000000001"}, {"2", "+86", "\t17000000002"}}});
  cases.push_back(
      {"interface1_percent_escapes_decoded_before_cutting",
       1,
       {{"/", "<a href=\"/s?q=%E4%B8%AD%E5%9B%BD\">中国</a><h3>+86%2017000000001</h3>"}},
       {{"1", "+86", "17000000001"}}});
  cases.push_back({"interface1_no_numbers", 1, {{"/", "<html><body>维护中</body></html>"}}, {}});
  cases.push_back(
      {"interface3_right_marker_is_any_tag",
       3,
       {{"/",
         "<div><a>+86 17000000001</a></div><span>+86 17000000002 </span>"
         "<b>+8617000000003<br></b>"}},
       {{"1", " +86", "17000000001"}, {"2", " +86", "17000000002"}, {"3", " +86", "17000000003"}}});
  cases.push_back(
      {"interface2_each_number_with_its_code",
       2,
       {{"/",
         R"({"data":[{"PhoNum":"17000000001","code":"+86"},{"PhoNum":" 17000000002 ","code":"+852"},)"
         R"({"PhoNum":"17000000003","code":"+853"}]})"}},
       {{"1", "+86", "17000000001"}, {"2", "+852", "17000000002"}, {"3", "+853", "17000000003"}}});
  cases.push_back(
      {"interface2_surplus_code_ahead_is_not_shown",
       2,
       {{"/",
         R"({"code":"200","data":[{"PhoNum":"17000000001","code":"+86"},)"
         R"({"PhoNum":"17000000002","code":"+852"},{"PhoNum":"17000000003","code":"+853"}]})"}},
       {{"1", "+86", "17000000001"}, {"2", "+852", "17000000002"}, {"3", "+853", "17000000003"}}});
  cases.push_back(
      {"interface2_fewer_codes_leave_the_first_rows_empty",
       2,
       {{"/", R"([{"PhoNum":"17000000001"},{"PhoNum":"17000000002","code":"+852"},)"
              R"({"PhoNum":"17000000003","code":"+853"}])"}},
       {{"1", "", "17000000001"}, {"2", "+852", "17000000002"}, {"3", "+853", "17000000003"}}});
  cases.push_back({"interface2_codes_keep_their_spaces",
                   2,
                   {{"/", R"([{"PhoNum":" 17000000001 ","code":" +86 "}])"}},
                   {{"1", " +86 ", "17000000001"}}});
  cases.push_back(
      {"interface4_fifty_rows_from_ten_pages", 4, ten_index_pages(5), rows_of_ten_pages(5)});
  {
    auto pages = ten_index_pages(2);
    pages["/index/1"] = index_page({"17000000101", "17000000102"}) + "<p>+86 170000";
    pages["/index/2"] = "00999</p>" + index_page({"17000000201", "17000000202"});
    auto rows = rows_of_ten_pages(2);
    rows.insert(rows.begin() + 2, {"3", " +86", "17000000999"});
    for (std::size_t i = 0; i < rows.size(); ++i) {
      rows[i].sequence = std::to_string(i + 1);
    }
    cases.push_back({"interface4_number_spanning_the_joint_of_two_pages", 4, pages, rows});
  }
  {
    auto pages = ten_index_pages(3);
    pages.erase("/index/6");  // a page without numbers (the 404 page) adds nothing
    cases.push_back(
        {"interface4_missing_index_page_leaves_no_gap", 4, pages, rows_of_ten_pages(3, "6")});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Pages, NumberParsers, ::testing::ValuesIn(number_cases()),
                         [](const auto& case_info) { return case_info.param.name; });

TEST(NumberParsers, AnEmptyPageGivesNoRows) {
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    EXPECT_TRUE(parse_numbers(interface_number, "").rows.empty()) << interface_number;
  }
}

// Overlapping pieces keep the rule that each left marker starts a piece, but
// not past the bounds of a list: 40 000 "+86" before one "</h3>" would add up
// to gigabytes.
TEST(NumberParsers, AListStopsAtItsBoundsAndSaysItWasCut) {
  std::string overlapping;
  for (int i = 0; i < 40000; ++i) {
    overlapping += "+86";
  }
  overlapping += "</h3>";
  const ParsedNumbers cut = parse_numbers(1, overlapping);
  EXPECT_TRUE(cut.cut);
  ASSERT_FALSE(cut.rows.empty());
  std::size_t total = 0;
  for (std::size_t i = 0; i < cut.rows.size(); ++i) {
    total += cut.rows[i].number.size();
    // Row i holds the piece after the i-th "+86": the rest of the run.
    ASSERT_EQ(cut.rows[i].number.size(), 3 * (40000 - i - 1)) << i;
  }
  EXPECT_LE(total, kMaxListBytes);
  EXPECT_GT(total + cut.rows.back().number.size(), kMaxListBytes / 2);

  Text many;
  for (std::size_t i = 0; i <= kMaxListRows; ++i) {
    many += "<h3>+86 1</h3>";
  }
  const ParsedNumbers capped = parse_numbers(1, many);
  EXPECT_TRUE(capped.cut);
  EXPECT_EQ(capped.rows.size(), kMaxListRows);
  EXPECT_EQ(capped.rows.back().sequence, std::to_string(kMaxListRows));

  const ParsedNumbers whole = parse_numbers(1, "<h3>+86 1</h3><h3>+86 +86 2</h3>");
  EXPECT_FALSE(whole.cut);
  EXPECT_EQ(whole.rows.size(), 3u);
}

TEST(NumberParsers, OnlyInterfacesOneToFourExist) {
  for (int interface_number : {0, 5, -1}) {
    EXPECT_THROW(parse_numbers(interface_number, "<h3>+86 1</h3>"), std::out_of_range);
    EXPECT_THROW(parse_message(interface_number, ""), std::out_of_range);
  }
}

}  // namespace
}  // namespace sms::test
