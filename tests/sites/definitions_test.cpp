// Site definitions read from their TOML text, no server: the built-in files
// say exactly what the four interfaces do, every key is taken, and a
// definition that cannot be used names the line and what is wrong.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sites/built_in_sites.h"
#include "sites/definition_loader.h"
#include "sites/page_parsers.h"
#include "support/site_test_support.h"

namespace sms::test {
namespace {

MarkerPair pair_of(const std::string& left, const std::string& right) {
  return {.left = gbk(left), .right = gbk(right)};
}

TextCut cut_of(const std::string& left, const std::string& right,
               const std::string& search_after_last = "", const std::string& keep_after_last = "") {
  return {.search_after_last = gbk(search_after_last),
          .between = pair_of(left, right),
          .keep_after_last = gbk(keep_after_last)};
}

std::vector<std::string> index_paths() {
  std::vector<std::string> paths;
  for (int page = 1; page <= 10; ++page) {
    paths.push_back("/index/" + std::to_string(page));
  }
  return paths;
}

// What the four interfaces did before they were files, key for key.
TEST(BuiltInDefinitions, SayWhatTheFourInterfacesDo) {
  const MessageLayout block_layout{.block = cut_of("<!--End Share-->", "<!--End Share-->"),
                                   .sender = cut_of("header-phone\">", "<"),
                                   .content = cut_of("msg-body\">", "<"),
                                   .time = cut_of("header-time\">", "<")};
  const MessageRequest info_page{.path_before = "/info/86", .path_after = ".html"};
  const std::vector<SiteDefinition> expected{
      {.id = "interface1",
       .name = "接口1",
       .numbers = {.pages = {"/"}, .number = pair_of("+86", "</h3>"), .country = gbk("+86")},
       .message_request = info_page,
       .message_layout = block_layout},
      {.id = "interface2",
       .name = "接口2",
       .numbers = {.pages = {"/"},
                   .number = pair_of("PhoNum\":\"", "\""),
                   .country_codes = pair_of("code\":\"", "\"")},
       .message_request = {.post = true,
                           .path_before = "/admin/redis/smslistSB.php",
                           .form_field = "PhoNum"},
       .message_layout = {.decode_escapes = true,
                          .records = gbk("{\""),
                          .sender = cut_of("smsNumber\":\"", "\""),
                          .content = cut_of("smsContent\":\"", "\""),
                          .time = cut_of("smsDate\":\"", "\"")}},
      {.id = "interface3",
       .name = "接口3",
       .numbers = {.pages = {"/"}, .number = pair_of("+86", "<"), .country = gbk(" +86")},
       .message_request = {.path_before = "/receive-freesms-86", .path_after = ".html"},
       .message_layout = {.sender = cut_of("电话号码:", "<", "", ">"),
                          .content = cut_of("短信内容", "<", "链接广告", ">"),
                          .time = cut_of("diff_time(\"", "\"")}},
      {.id = "interface4",
       .name = "接口4",
       .numbers = {.pages = index_paths(), .number = pair_of("+86", "<"), .country = gbk(" +86")},
       .message_request = info_page,
       .message_layout = block_layout},
  };
  for (int slot = 1; slot <= 4; ++slot) {
    SCOPED_TRACE(slot);
    const SiteDefinition& site = built_in_definition(slot);
    EXPECT_EQ(site, expected[static_cast<std::size_t>(slot - 1)]);
    EXPECT_EQ(site.slot(), slot);
    EXPECT_NE(built_in_definition_text(slot).find("name = \"接口"), std::string_view::npos);
  }
  EXPECT_THROW(built_in_definition(0), std::out_of_range);
  EXPECT_THROW(built_in_definition(5), std::out_of_range);
}

// The program carries the built-in definitions as data read when it was
// built; they are what its own loader reads from the files it carries now.
TEST(BuiltInDefinitions, AreWhatTheLoaderReadsFromTheirFiles) {
  for (int slot = 1; slot <= 4; ++slot) {
    SCOPED_TRACE(slot);
    const std::string id = slot_id(slot);
    const LoadedDefinition loaded =
        parse_definition(id, built_in_definition_text(slot), id + ".toml");
    ASSERT_TRUE(loaded.definition) << describe(*loaded.error);
    EXPECT_EQ(built_in_definition(slot), *loaded.definition);
  }
}

// A site unlike the four, with every key the files may hold.
const char* const kEveryKey = R"toml(# A site with every key.
name = "示例站"
base_url = "HTTPS://sms.example.org/mirror/"

[numbers]
pages = ["/list?page=1", "/list?page=2"]
number = { left = "<b class='n'>", right = "</b>" }
country_codes = { left = "data-cc=\"", right = "\"" }

[message]
method = "POST"
path = "/api/sms"
form_field = "phone[]"
decode_escapes = true
block = { search_after_last = "<!-- ad -->", left = "<ul>", right = "</ul>", keep_after_last = "#" }
records = "<li>"

[message.sender]
left = "from:"
right = ";"

[message.content]
left = "text:"
right = ";"
keep_after_last = "]"

[message.time]
search_after_last = "@"
left = "("
right = ")"
)toml";

TEST(Definitions, EveryKeyIsTaken) {
  const LoadedDefinition loaded = parse_definition("example", kEveryKey, "example.toml");
  ASSERT_TRUE(loaded.definition) << describe(*loaded.error);
  const SiteDefinition expected{
      .id = "example",
      .name = "示例站",
      .base_url = "https://sms.example.org/mirror",
      .numbers = {.pages = {"/list?page=1", "/list?page=2"},
                  .number = pair_of("<b class='n'>", "</b>"),
                  .country_codes = pair_of("data-cc=\"", "\"")},
      .message_request = {.post = true, .path_before = "/api/sms", .form_field = "phone[]"},
      .message_layout = {.decode_escapes = true,
                         .block = cut_of("<ul>", "</ul>", "<!-- ad -->", "#"),
                         .records = gbk("<li>"),
                         .sender = cut_of("from:", ";"),
                         .content = cut_of("text:", ";", "", "]"),
                         .time = cut_of("(", ")", "@")}};
  EXPECT_EQ(*loaded.definition, expected);
  EXPECT_EQ(loaded.definition->slot(), 0);
}

TEST(Definitions, AGetPathHoldsTheNumbersPlaceAnywhere) {
  const std::string text = R"(name = "n"
base_url = "http://127.0.0.1:1"
[numbers]
pages = ["/"]
number = { left = "+86", right = "<" }
country = ""
[message]
path = "/sms?to={number}&lang=zh"
sender = { left = "a", right = "b" }
content = { left = "c", right = "d" }
time = { left = "e", right = "f" }
)";
  const LoadedDefinition loaded = parse_definition("query-site", text, "q.toml");
  ASSERT_TRUE(loaded.definition) << describe(*loaded.error);
  EXPECT_EQ(loaded.definition->message_request,
            (MessageRequest{.path_before = "/sms?to=", .path_after = "&lang=zh"}));
  EXPECT_EQ(loaded.definition->numbers.country, "");
}

// The parts of a good definition that each bad one below changes.
struct Parts {
  std::string top = "name = \"S\"\nbase_url = \"http://127.0.0.1:1\"\n";
  std::string numbers =
      "[numbers]\npages = [\"/\"]\nnumber = { left = \"+86\", right = \"<\" }\ncountry = \"+86\"\n";
  std::string request = "[message]\npath = \"/m/{number}\"\n";
  std::string fields =
      "sender = { left = \"s\", right = \"<\" }\ncontent = { left = \"c\", right = \"<\" }\n"
      "time = { left = \"t\", right = \"<\" }\n";

  std::string text() const { return top + numbers + request + fields; }
};

struct BadDefinition {
  std::string name;
  std::string id;
  std::string text;
  int line;
  std::string what;  // part of the English message
};

void PrintTo(const BadDefinition& c, std::ostream* out) {
  *out << c.name;
}

std::string with(std::string Parts::*part, const std::string& value) {
  Parts parts;
  parts.*part = value;
  return parts.text();
}

std::vector<BadDefinition> bad_definitions() {
  const std::string numbers_head = "[numbers]\npages = [\"/\"]\n";
  std::string many_pages = "[numbers]\npages = [";
  for (int page = 0; page <= 100; ++page) {
    many_pages += "\"/" + std::to_string(page) + "\",";
  }
  many_pages += "]\nnumber = { left = \"+86\", right = \"<\" }\ncountry = \"\"\n";
  return {
      {"NotToml", "s", "name = \"S\"\n[numbers\n", 2, "not TOML: "},
      {"UnknownKeyAtTheTop", "s",
       with(&Parts::top, "name = \"S\"\nbase_url = \"http://a.b\"\nnmae = 1\n"), 3,
       "unknown key 'nmae' at the top; the keys there are name, base_url, charset, time_zone, "
       "numbers, message and session"},
      {"UnknownKeyInACut", "s",
       with(&Parts::fields,
            "sender = { lft = \"s\", right = \"<\" }\ncontent = { left = \"c\", right = \"<\" }\n"
            "time = { left = \"t\", right = \"<\" }\n"),
       9, "unknown key 'lft' in message.sender"},
      {"UnknownKeyInNumbers", "s",
       with(&Parts::numbers,
            numbers_head +
                "number = { left = \"+86\", right = \"<\" }\ncountry = \"\"\nnumbr = 1\n"),
       7, "unknown key 'numbr' in numbers"},
      {"NameMissing", "s", with(&Parts::top, "base_url = \"http://a.b\"\n"), 0, "name is missing"},
      {"NameOnTwoLines", "s", with(&Parts::top, "name = \"a\\nb\"\nbase_url = \"http://a.b\"\n"), 1,
       "name: the name must be 1 to 100 bytes on one line"},
      {"NumbersMissing", "s", with(&Parts::numbers, ""), 0,
       "numbers is missing: the section [numbers]"},
      {"NumberMarkersMissing", "s", with(&Parts::numbers, numbers_head + "country = \"+86\"\n"), 3,
       "numbers.number is missing: the markers each number stands between"},
      {"RightMarkerMissing", "s",
       with(&Parts::numbers, numbers_head + "number = { left = \"+86\" }\ncountry = \"\"\n"), 5,
       "numbers.number.right is missing"},
      {"EmptyMarker", "s",
       with(&Parts::fields,
            "sender = { left = \"\", right = \"<\" }\ncontent = { left = \"c\", right = \"<\" }\n"
            "time = { left = \"t\", right = \"<\" }\n"),
       9, "message.sender.left: a marker must not be empty"},
      {"EmptyRecordsMarker", "s",
       with(&Parts::request, "[message]\npath = \"/m/{number}\"\nrecords = \"\"\n"), 9,
       "message.records: a marker must not be empty"},
      {"RecordsMarkerNotAString", "s",
       with(&Parts::request, "[message]\npath = \"/m/{number}\"\nrecords = [\"<li>\"]\n"), 9,
       "message.records must be a quoted string"},
      {"MarkerNotAString", "s",
       with(&Parts::fields,
            "sender = { left = \"s\", right = \"<\" }\ncontent = { left = \"c\", right = \"<\" }\n"
            "time = { left = 3, right = \"<\" }\n"),
       11, "message.time.left must be a quoted string"},
      {"MarkerOutsideTheCodePage", "s",
       with(&Parts::fields,
            "sender = { left = \"😀\", right = \"<\" }\ncontent = { left = \"c\", right = \"<\" }\n"
            "time = { left = \"t\", right = \"<\" }\n"),
       9, "message.sender.left: the text holds a character that code page 936 (GBK)"},
      {"FieldMissing", "s",
       with(&Parts::fields,
            "sender = { left = \"s\", right = \"<\" }\ntime = { left = \"t\", right = \"<\" }\n"),
       7, "message.content is missing"},
      {"PathWithoutTheNumbersPlace", "s", with(&Parts::request, "[message]\npath = \"/m/\"\n"), 8,
       "message.path must hold {number} once"},
      {"PathWithTheNumbersPlaceTwice", "s",
       with(&Parts::request, "[message]\npath = \"/{number}/{number}\"\n"), 8,
       "message.path must hold {number} once"},
      {"PathNotFromTheRoot", "s", with(&Parts::request, "[message]\npath = \"m/{number}\"\n"), 8,
       "message.path: the path must start with '/'"},
      {"PathWithASpace", "s", with(&Parts::request, "[message]\npath = \"/m /{number}\"\n"), 8,
       "message.path: the path may hold only letters"},
      {"PathWithAFragment", "s", with(&Parts::request, "[message]\npath = \"/m/{number}#x\"\n"), 8,
       "message.path: the path may hold only"},
      {"PostWithTheNumberInThePath", "s",
       with(&Parts::request,
            "[message]\nmethod = \"post\"\npath = \"/m/{number}\"\nform_field = \"n\"\n"),
       9, "a POST sends the number in form_field"},
      {"PostWithoutItsField", "s",
       with(&Parts::request, "[message]\nmethod = \"post\"\npath = \"/m\"\n"), 7,
       "message.form_field is missing"},
      {"FieldOfAGet", "s",
       with(&Parts::request, "[message]\npath = \"/m/{number}\"\nform_field = \"n\"\n"), 9,
       "message.form_field belongs to method = \"post\""},
      {"FieldWithAnAmpersand", "s",
       with(&Parts::request, "[message]\nmethod = \"post\"\npath = \"/m\"\nform_field = \"a&b\"\n"),
       10, "message.form_field must be a name of printable ASCII"},
      {"UnknownMethod", "s",
       with(&Parts::request, "[message]\nmethod = \"put\"\npath = \"/m/{number}\"\n"), 8,
       "message.method must be \"get\" or \"post\""},
      {"EscapesNotAFlag", "s",
       with(&Parts::request, "[message]\npath = \"/m/{number}\"\ndecode_escapes = \"yes\"\n"), 9,
       "message.decode_escapes must be true or false"},
      {"BadBaseUrl", "s", with(&Parts::top, "name = \"S\"\nbase_url = \"ftp://a.b\"\n"), 2,
       "base_url: the address must start with http:// or https://"},
      {"NoBaseUrlOutsideTheSlots", "s", with(&Parts::top, "name = \"S\"\n"), 0,
       "base_url is missing: a site other than interface1 to interface4 needs its own"},
      {"CountryAndCodes", "s",
       with(&Parts::numbers, numbers_head +
                                 "number = { left = \"+86\", right = \"<\" }\ncountry = \"+86\"\n"
                                 "country_codes = { left = \"a\", right = \"b\" }\n"),
       7, "numbers: give country or country_codes, not both"},
      {"NeitherCountryNorCodes", "s",
       with(&Parts::numbers, numbers_head + "number = { left = \"+86\", right = \"<\" }\n"), 3,
       "numbers: country is missing"},
      {"NoPages", "s",
       with(&Parts::numbers,
            "[numbers]\npages = []\nnumber = { left = \"+86\", right = \"<\" }\ncountry = \"\"\n"),
       4, "numbers.pages must be a list of 1 to 100 paths"},
      {"TooManyPages", "s", with(&Parts::numbers, many_pages), 4,
       "numbers.pages must be a list of 1 to 100 paths"},
      {"APageWithTheNumbersPlace", "s",
       with(&Parts::numbers,
            "[numbers]\npages = [\"/\",\n  \"/{number}\"]\nnumber = { left = "
            "\"+86\", right = \"<\" }\ncountry = \"\"\n"),
       5, "numbers.pages: the pages of the list hold no {number}"},
      // The first problem by line, whatever order TOML keeps the keys in.
      {"FirstProblemByLine", "s",
       with(&Parts::top, "name = \"\"\nbase_url = \"ftp://a.b\"\naaa = 1\n"), 1, "name: "},
      // The keys of sites in the wild.
      {"UnknownCharset", "s",
       with(&Parts::top, "name = \"S\"\nbase_url = \"http://a.b\"\ncharset = \"big5\"\n"), 3,
       "charset must be \"utf-8\" or \"gbk\""},
      {"CharsetNotAString", "s",
       with(&Parts::top, "name = \"S\"\nbase_url = \"http://a.b\"\ncharset = 936\n"), 3,
       "charset must be a quoted string"},
      {"HeaderWithALineBreak", "s",
       with(&Parts::request,
            "[message]\npath = \"/m/{number}\"\nheaders = { Referer = \"a\\r\\nHost: evil\" }\n"),
       9, "message.headers.Referer: a header's value must be one line"},
      {"HeaderWithAZero", "s",
       with(&Parts::request, "[message]\npath = \"/m/{number}\"\nheaders = { X = \"a\\u0000\" }\n"),
       9, "message.headers.X: the text holds a zero character"},
      {"HeaderNameWithASpace", "s",
       with(&Parts::request, "[message]\npath = \"/m/{number}\"\nheaders = { \"X Y\" = \"1\" }\n"),
       9, "message.headers: 'X Y' is no header name"},
      {"HeaderNameWithAColon", "s",
       with(&Parts::request, "[message]\npath = \"/m/{number}\"\nheaders = { \"X:\" = \"1\" }\n"),
       9, "'X:' is no header name"},
      {"HostHeader", "s",
       with(&Parts::request, "[message]\npath = \"/m/{number}\"\nheaders = { host = \"a.b\" }\n"),
       9, "message.headers: Host is set by the program for each request"},
      {"ContentLengthHeader", "s",
       with(&Parts::numbers,
            "[numbers]\npages = [\"/\"]\nnumber = { left = \"+86\", right = "
            "\"<\" }\ncountry = \"\"\nheaders = { \"Content-Length\" = \"5\" }\n"),
       7, "numbers.headers: Content-Length is set by the program"},
      {"TransferEncodingHeader", "s",
       with(&Parts::request,
            "[message]\npath = \"/m/{number}\"\nheaders = { \"TRANSFER-encoding\" = \"chunked\" "
            "}\n"),
       9, "Transfer-Encoding is set by the program"},
      {"HeaderTwice", "s",
       with(&Parts::request,
            "[message]\npath = \"/m/{number}\"\nheaders = { Referer = \"a\", referer = \"b\" }\n"),
       9, "the header referer is given twice"},
      {"HeadersNotATable", "s",
       with(&Parts::request, "[message]\npath = \"/m/{number}\"\nheaders = \"Referer: a\"\n"), 9,
       "message.headers must be a table of header names and values"},
      {"TheListsHeadersHoldNoNumber", "s",
       with(&Parts::numbers,
            "[numbers]\npages = [\"/\"]\nnumber = { left = \"+86\", right = "
            "\"<\" }\ncountry = \"\"\nheaders = { Referer = \"/{number}\" }\n"),
       7, "numbers.headers.Referer: the pages of the list hold no {number}"},
      {"StartWithoutASlash", "s", Parts().text() + "[session]\ncookies = true\nstart = \"login\"\n",
       14, "session.start: the path must start with '/'"},
      {"StartWithoutCookies", "s", Parts().text() + "[session]\nstart = \"/\"\n", 13,
       "session.start needs cookies = true"},
      {"CookiesNotAFlag", "s", Parts().text() + "[session]\ncookies = \"yes\"\n", 13,
       "session.cookies must be true or false"},
      {"UnknownKeyInSession", "s", Parts().text() + "[session]\ncookie = true\n", 13,
       "unknown key 'cookie' in session; the keys there are cookies and start"},
      {"ACookieHeaderBesideTheSession", "s",
       with(&Parts::request,
            "[message]\npath = \"/m/{number}\"\nheaders = { Cookie = \"a=1\" }\n") +
           "[session]\ncookies = true\n",
       9, "message.headers: Cookie comes from [session]"},
      // The keys of a scan.
      {"UnknownTimeZone", "s",
       with(&Parts::top, "name = \"S\"\nbase_url = \"http://a.b\"\ntime_zone = \"Asia/Shangai\"\n"),
       3, "time_zone: no time zone known by that name \"Asia/Shangai\""},
      {"TimeZoneAnOffset", "s",
       with(&Parts::top, "name = \"S\"\nbase_url = \"http://a.b\"\ntime_zone = 8\n"), 3,
       "time_zone must be a quoted string"},
      {"NoConnections", "s",
       with(&Parts::numbers, numbers_head +
                                 "number = { left = \"+86\", right = \"<\" }\ncountry = \"\"\n"
                                 "connections = 0\n"),
       7, "numbers.connections must be a whole number from 1 to 6"},
      {"MoreConnectionsThanSix", "s",
       with(&Parts::numbers, numbers_head +
                                 "number = { left = \"+86\", right = \"<\" }\ncountry = \"\"\n"
                                 "connections = 7\n"),
       7, "numbers.connections must be a whole number from 1 to 6"},
      {"ConnectionsAsText", "s",
       with(&Parts::numbers, numbers_head +
                                 "number = { left = \"+86\", right = \"<\" }\ncountry = \"\"\n"
                                 "connections = \"2\"\n"),
       7, "numbers.connections must be a whole number from 1 to 6"},
      {"NotAnId", "my site", Parts().text(), 0, "the file's name is no site id"},
      {"TooLarge", "s", Parts().text() + std::string(kMaxDefinitionBytes, '#'), 0,
       "larger than 1 MiB"},
  };
}

class BadDefinitions : public ::testing::TestWithParam<BadDefinition> {};

TEST_P(BadDefinitions, NameTheLineAndWhatIsWrong) {
  const BadDefinition& c = GetParam();
  const LoadedDefinition loaded = parse_definition(c.id, c.text, "/home/u/sites/s.toml");
  ASSERT_FALSE(loaded.definition);
  ASSERT_TRUE(loaded.error);
  EXPECT_EQ(loaded.error->file, "/home/u/sites/s.toml");
  EXPECT_EQ(loaded.error->line, c.line) << loaded.error->what;
  EXPECT_NE(loaded.error->what.find(c.what), std::string::npos) << loaded.error->what;
  EXPECT_EQ(loaded.error->what.find('\n'), std::string::npos) << loaded.error->what;
  EXPECT_FALSE(loaded.error->what_chinese.empty());
}

INSTANTIATE_TEST_SUITE_P(Texts, BadDefinitions, ::testing::ValuesIn(bad_definitions()),
                         [](const auto& case_info) { return case_info.param.name; });

TEST(Definitions, TheSlotsNeedNoBaseUrl) {
  Parts parts;
  parts.top = "name = \"Mine\"\n";
  const LoadedDefinition loaded = parse_definition("interface3", parts.text(), "interface3.toml");
  ASSERT_TRUE(loaded.definition) << describe(*loaded.error);
  EXPECT_EQ(loaded.definition->base_url, "");
  EXPECT_EQ(loaded.definition->slot(), 3);
}

// A GBK site with a session and the headers its message requests need.
TEST(Definitions, TheKeysOfSitesInTheWildAreTaken) {
  const std::string text = R"(name = "国标站"
base_url = "http://127.0.0.1:1"
charset = "GBK"

[numbers]
pages = ["/"]
number = { left = "+86", right = "<" }
country = "+86"
headers = { Referer = "{base_url}/" }

[message]
path = "/sms/{number}"
sender = { left = "发信人：", right = "<" }
content = { left = "内容：", right = "<" }
time = { left = "时间：", right = "<" }

[message.headers]
"X-Requested-With" = "XMLHttpRequest"
Referer = "{base_url}/sms/{number}"
Accept = ""
"User-Agent" = "Mozilla/5.0 (X11; Linux x86_64) 测试"

[session]
cookies = true
start = "/?from=home"
)";
  const LoadedDefinition loaded = parse_definition("wild", text, "wild.toml");
  ASSERT_TRUE(loaded.definition) << describe(*loaded.error);
  const SiteDefinition& site = *loaded.definition;
  EXPECT_EQ(site.charset, PageCharset::gbk);
  EXPECT_EQ(site.numbers.headers, (std::vector<HeaderSetting>{{"Referer", "{base_url}/"}}));
  // In the order written, whatever order TOML keeps its keys in.
  EXPECT_EQ(
      site.message_request.headers,
      (std::vector<HeaderSetting>{{"X-Requested-With", "XMLHttpRequest"},
                                  {"Referer", "{base_url}/sms/{number}"},
                                  {"Accept", ""},
                                  {"User-Agent", gbk("Mozilla/5.0 (X11; Linux x86_64) 测试")}}));
  EXPECT_EQ(site.session, (SessionSettings{true, "/?from=home"}));

  // Left out, none of them changes a thing.
  Parts parts;
  const LoadedDefinition plain = parse_definition("plain", parts.text(), "plain.toml");
  ASSERT_TRUE(plain.definition) << describe(*plain.error);
  EXPECT_EQ(plain.definition->charset, PageCharset::utf8);
  EXPECT_TRUE(plain.definition->numbers.headers.empty());
  EXPECT_TRUE(plain.definition->message_request.headers.empty());
  EXPECT_EQ(plain.definition->session, SessionSettings{});
  const LoadedDefinition utf8 =
      parse_definition("plain", "charset = \"utf-8\"\n" + parts.text(), "plain.toml");
  ASSERT_TRUE(utf8.definition) << describe(*utf8.error);
  EXPECT_EQ(*utf8.definition, *plain.definition);
}

TEST(Definitions, TheKeysOfAScanAreTaken) {
  Parts parts;
  const LoadedDefinition plain = parse_definition("plain", parts.text(), "plain.toml");
  ASSERT_TRUE(plain.definition) << describe(*plain.error);
  EXPECT_EQ(plain.definition->time_zone, "Asia/Shanghai");
  EXPECT_EQ(plain.definition->numbers.connections, 6);

  parts.top += "time_zone = \"Europe/Berlin\"\n";
  parts.numbers += "connections = 2\n";
  const LoadedDefinition set = parse_definition("set", parts.text(), "set.toml");
  ASSERT_TRUE(set.definition) << describe(*set.error);
  EXPECT_EQ(set.definition->time_zone, "Europe/Berlin");
  EXPECT_EQ(set.definition->numbers.connections, 2);
}

TEST(Definitions, ErrorsDescribedForTheCommandLineAndTheLog) {
  DefinitionError error{"/home/u/sites/mine.toml", 9, "message.path must hold {number} once",
                        gbk("message.path 中必须有且只有一个 {number}"), 0};
  EXPECT_EQ(describe(error), "/home/u/sites/mine.toml:9: message.path must hold {number} once");
  EXPECT_EQ(utf8(definition_error_line(error)),
            "站点定义 /home/u/sites/mine.toml 第9行：message.path 中必须有且只有一个 "
            "{number}。这个站点未载入。\r\n");

  error.file = "/home/u/sites/interface1.toml";
  error.line = 0;
  error.built_in_kept = 1;
  EXPECT_EQ(describe(error),
            "/home/u/sites/interface1.toml: message.path must hold {number} once (the built-in "
            "interface1 stays in use)");
  EXPECT_EQ(utf8(definition_error_line(error)),
            "站点定义 /home/u/sites/interface1.toml：message.path 中必须有且只有一个 "
            "{number}。这个文件未载入，接口1仍使用内置定义。\r\n");
}

TEST(SiteIds, LettersDigitsAndAFewSigns) {
  for (const char* id : {"interface1", "my-site", "site_2", "a.b", "X"}) {
    EXPECT_TRUE(is_site_id(id)) << id;
  }
  for (const char* id : {"", "my site", ".hidden", "-x", "站点", "a/b"}) {
    EXPECT_FALSE(is_site_id(id)) << id;
  }
  EXPECT_FALSE(is_site_id(std::string(65, 'a')));
  EXPECT_EQ(slot_of_id("interface4"), 4);
  EXPECT_EQ(slot_of_id("interface5"), 0);
  EXPECT_EQ(slot_of_id("interface10"), 0);
  EXPECT_EQ(slot_of_id("Interface1"), 0);
}

}  // namespace
}  // namespace sms::test
