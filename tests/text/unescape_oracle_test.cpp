// Oracle test: node evaluates the unescape script for the hand-picked bodies
// and a few thousand random ones, and evaluate_unescape_script must give the
// same value, or "does not compile" for the same bodies.
//
// Bodies that node reads by a later edition than ES5 are left out (a raw
// U+2028 or U+2029, "\u{"), and so are bodies with a raw apostrophe, which
// would turn the rest of the body into code. The unit tests cover those.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "text/unescape.h"
#include "unescape_script_cases.h"

extern char** environ;

namespace sms {
namespace {

using namespace std::string_literals;
using ScriptValue = std::optional<std::u16string>;

constexpr std::uint32_t kRandomSeed = 20240607;
constexpr int kRandomBodies = 4000;

// True when node may read the body differently from an ES5 engine, or when
// the body would not stay one string literal.
bool left_out_of_oracle(std::u16string_view body) {
  if (body.find(u'\u2028') != body.npos || body.find(u'\u2029') != body.npos ||
      body.find(u"\\u{") != body.npos) {
    return true;
  }
  // An apostrophe is raw when an even run of backslashes stands before it (no
  // escape takes a backslash as its argument, so the run pairs up on its own).
  std::size_t backslashes = 0;
  for (const char16_t unit : body) {
    if (unit == u'\'' && backslashes % 2 == 0) {
      return true;
    }
    backslashes = unit == u'\\' ? backslashes + 1 : 0;
  }
  return false;
}

// Every code unit outside printable ASCII, and the two JSON specials, as \uXXXX.
std::string json_string(std::u16string_view units) {
  std::string json = "\"";
  for (const char16_t unit : units) {
    if (unit >= 0x20 && unit < 0x7F && unit != u'"' && unit != u'\\') {
      json += static_cast<char>(unit);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
      json += escape;
    }
  }
  return json + "\"";
}

// One line of the oracle's output: "!" or "=" followed by hex code units.
ScriptValue parse_oracle_line(const std::string& line) {
  if (line == "!") {
    return std::nullopt;
  }
  std::u16string value;
  if (line.empty() || line[0] != '=') {
    ADD_FAILURE() << "the oracle wrote an unexpected line: " << line;
    return value;
  }
  std::istringstream units(line.substr(1));
  unsigned unit = 0;
  while (units >> std::hex >> unit) {
    value += static_cast<char16_t>(unit);
  }
  return value;
}

// A body drawn from pieces that hit the reader's corners: backslashes, escape
// letters, hex digits of both cases, octal and decimal digits, quotes, line
// breaks, non-ASCII, surrogates, NUL, and well-formed escapes of both kinds.
std::u16string random_body(std::mt19937& random) {
  static const std::u16string kUnits =
      u"\\\\\\\\\\\\uuxx%%%%0123456789abcdefABCDEFgz\"'\r\n {}\u4E2D\u00E9\xD800\xDC00\uFFFF"s;
  static const std::u16string kHexDigits = u"0123456789abcdefABCDEF";
  // mt19937's output is fixed by the standard; distributions are not.
  const auto pick = [&random](std::size_t count) { return random() % count; };
  const auto hex = [&](int count) {
    std::u16string digits;
    for (int i = 0; i < count; ++i) {
      digits += kHexDigits[pick(kHexDigits.size())];
    }
    return digits;
  };

  std::u16string body;
  const std::size_t pieces = pick(9);
  for (std::size_t piece = 0; piece < pieces; ++piece) {
    switch (pick(12)) {
      case 0:
        body += u"\\x" + hex(static_cast<int>(pick(3)) + 1);
        break;
      case 1:
        body += u"\\u" + hex(static_cast<int>(pick(3)) + 2);
        break;
      case 2:
        body += u"%u" + hex(static_cast<int>(pick(2)) + 3);
        break;
      case 3:
        body += u"%" + hex(static_cast<int>(pick(2)) + 1);
        break;
      case 4:  // octal-looking escapes of one to three digits
        body += u'\\';
        for (std::size_t digits = 1 + pick(3); digits > 0; --digits) {
          body += static_cast<char16_t>(u'0' + pick(10));
        }
        break;
      case 5:
        body += u"\\\r\n";
        break;
      case 6:
        body += std::u16string(u"\xD83D\xDE00\0", 3).substr(0, 1 + pick(3));
        break;
      default:
        body += kUnits[pick(kUnits.size())];
        break;
    }
  }
  return body;
}

// Runs node on the bodies and returns its verdicts, or nullopt when there is
// no node on the PATH.
std::optional<std::vector<ScriptValue>> ask_node(const std::vector<std::u16string>& bodies) {
  const std::string directory = ::testing::TempDir();
  const std::string input_path = directory + "unescape_oracle_in_" + std::to_string(getpid());
  const std::string output_path = directory + "unescape_oracle_out_" + std::to_string(getpid());
  {
    std::ofstream input(input_path, std::ios::binary);
    input << "[";
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      input << (i == 0 ? "" : ",\n") << json_string(bodies[i]);
    }
    input << "]\n";
  }

  std::string node = "node";
  std::string script = SMS_UNESCAPE_ORACLE_SCRIPT;
  std::vector<char*> arguments = {node.data(), script.data(), const_cast<char*>(input_path.c_str()),
                                  const_cast<char*>(output_path.c_str()), nullptr};
  pid_t child = 0;
  const int spawn_error =
      posix_spawnp(&child, node.c_str(), nullptr, nullptr, arguments.data(), environ);
  if (spawn_error == ENOENT) {
    std::remove(input_path.c_str());
    return std::nullopt;
  }
  EXPECT_EQ(spawn_error, 0) << "could not start node";
  int status = 0;
  if (spawn_error == 0) {
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  std::remove(input_path.c_str());
  EXPECT_TRUE(spawn_error == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "node failed on " SMS_UNESCAPE_ORACLE_SCRIPT;

  std::vector<ScriptValue> verdicts;
  std::ifstream output(output_path, std::ios::binary);
  for (std::string line; std::getline(output, line);) {
    verdicts.push_back(parse_oracle_line(line));
  }
  std::remove(output_path.c_str());
  return verdicts;
}

TEST(UnescapeScriptOracle, AgreesWithNodeOnHandPickedAndRandomBodies) {
  std::vector<std::u16string> bodies;
  std::vector<std::string> names;
  std::vector<const ScriptValue*> table_values;
  for (const auto& row : test::unescape_script_cases()) {
    if (!left_out_of_oracle(row.body)) {
      bodies.push_back(row.body);
      names.push_back(row.name);
      table_values.push_back(&row.value);
    }
  }
  const std::size_t table_rows = bodies.size();
  std::mt19937 random(kRandomSeed);
  while (bodies.size() < table_rows + kRandomBodies) {
    std::u16string body = random_body(random);
    if (!left_out_of_oracle(body)) {
      names.push_back("random body " + json_string(body));
      bodies.push_back(std::move(body));
    }
  }

  const std::optional<std::vector<ScriptValue>> verdicts = ask_node(bodies);
  if (!verdicts) {
    GTEST_SKIP() << "node is not on the PATH";
  }
  ASSERT_EQ(verdicts->size(), bodies.size());

  int compiled = 0;
  int mismatches = 0;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const ScriptValue& expected = (*verdicts)[i];
    compiled += expected.has_value() ? 1 : 0;
    if (i < table_rows) {
      EXPECT_EQ(test::describe_units(*table_values[i]), test::describe_units(expected))
          << names[i] << ": the table's value differs from node's";
    }
    const ScriptValue actual = evaluate_unescape_script(bodies[i]);
    if (actual != expected && ++mismatches <= 20) {
      ADD_FAILURE() << names[i] << "\n  node:     " << test::describe_units(expected)
                    << "\n  ours:     " << test::describe_units(actual);
    }
  }
  EXPECT_EQ(mismatches, 0);
  // Both verdicts must be well represented, or the random bodies test little.
  const int total = static_cast<int>(bodies.size());
  EXPECT_GT(compiled, total / 4) << "too few bodies compile";
  EXPECT_LT(compiled, total * 3 / 4) << "too few bodies fail to compile";
}

}  // namespace
}  // namespace sms
