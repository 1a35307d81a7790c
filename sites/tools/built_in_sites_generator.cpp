// Reads the built-in site definitions when the program is built and writes
// them into a C++ source: each file byte for byte, and the definition it
// gives as data, so that no start of the program reads TOML for the four
// interfaces. A definition that does not load stops the build with its file,
// line and reason.
//
//   built_in_sites_generator OUTPUT.cpp interface1.toml ... interface4.toml

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "sites/definition_loader.h"
#include "sites/site_definition.h"

namespace {

using namespace sms;

// The bytes as the arguments of a string's constructor, whatever they hold:
// printable ASCII as it stands, every other byte as a three-digit octal
// escape (which, unlike a hexadecimal one, cannot run into the character
// after it), and the length, as a zero byte may stand among them.
std::string quoted(std::string_view bytes) {
  std::string quoted = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
      quoted += c;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      quoted += escape;
    }
  }
  return quoted + "\", " + std::to_string(bytes.size());
}

std::string literal(std::string_view bytes) {
  return "std::string(" + quoted(bytes) + ")";
}

std::string view(std::string_view bytes) {
  return "std::string_view(" + quoted(bytes) + ")";
}

std::string boolean(bool value) {
  return value ? "true" : "false";
}

std::string markers(const MarkerPair& pair) {
  return "MarkerPair{" + literal(pair.left) + ", " + literal(pair.right) + "}";
}

std::string cut(const TextCut& cut) {
  return "TextCut{" + literal(cut.search_after_last) + ", " + markers(cut.between) + ", " +
         literal(cut.keep_after_last) + "}";
}

std::string headers(const std::vector<HeaderSetting>& headers) {
  std::string list = "{";
  for (const HeaderSetting& header : headers) {
    list += "HeaderSetting{" + literal(header.name) + ", " + literal(header.value) + "}, ";
  }
  return list + "}";
}

std::string definition_data(const SiteDefinition& site) {
  std::ostringstream out;
  out << "      SiteDefinition{\n"
      << "          .id = " << literal(site.id) << ",\n"
      << "          .name = " << literal(site.name) << ",\n"
      << "          .base_url = " << literal(site.base_url) << ",\n"

      << "          .numbers = NumberListShape{\n"
      << "              .pages = {";
  for (const std::string& page : site.numbers.pages) {
    out << literal(page) << ", ";
  }
  out << "},\n"
      << "              .number = " << markers(site.numbers.number) << ",\n"
      << "              .country = " << literal(site.numbers.country) << ",\n"
      << "              .country_codes = "
      << (site.numbers.country_codes ? markers(*site.numbers.country_codes) : "std::nullopt")
      << ",\n"
      << "              .headers = " << headers(site.numbers.headers) << ",\n"
      << "              .connections = " << site.numbers.connections << ",\n"
      << "          },\n"
      << "          .message_request = MessageRequest{\n"
      << "              .post = " << boolean(site.message_request.post) << ",\n"
      << "              .path_before = " << literal(site.message_request.path_before) << ",\n"
      << "              .path_after = " << literal(site.message_request.path_after) << ",\n"
      << "              .form_field = " << literal(site.message_request.form_field) << ",\n"
      << "              .headers = " << headers(site.message_request.headers) << ",\n"
      << "          },\n"
      << "          .message_layout = MessageLayout{\n"
      << "              .decode_escapes = " << boolean(site.message_layout.decode_escapes) << ",\n"
      << "              .block = "
      << (site.message_layout.block ? cut(*site.message_layout.block) : "std::nullopt") << ",\n"
      << "              .records = " << literal(site.message_layout.records) << ",\n"
      << "              .sender = " << cut(site.message_layout.sender) << ",\n"
      << "              .content = " << cut(site.message_layout.content) << ",\n"
      << "              .time = " << cut(site.message_layout.time) << ",\n"
      << "          },\n"
      << "          .charset = "
      << (site.charset == PageCharset::gbk ? "PageCharset::gbk" : "PageCharset::utf8") << ",\n"
      << "          .session = SessionSettings{" << boolean(site.session.cookies) << ", "
      << literal(site.session.start) << "},\n"
      << "          .time_zone = " << literal(site.time_zone) << ",\n"
      << "      },\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: built_in_sites_generator OUTPUT.cpp DEFINITION.toml...\n";
    return 2;
  }
  std::ostringstream texts;
  std::ostringstream definitions;
  for (int i = 2; i < argc; ++i) {
    const std::filesystem::path file = argv[i];
    const std::string id = file.stem().string();
    // The program finds interface N at position N.
    if (id != slot_id(i - 1)) {
      std::cerr << file.string() << ": expected " << slot_id(i - 1) << ".toml in this place\n";
      return 1;
    }
    const LoadedDefinition loaded = load_definition_file(file);
    if (!loaded.definition) {
      std::cerr << describe(*loaded.error) << "\n";
      return 1;
    }
    texts << "      {" << view(id) << ",\n       " << view(loaded.text) << "},\n";
    definitions << definition_data(*loaded.definition);
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << "// Generated from sites/definitions by built_in_sites_generator; do not edit.\n"
      << "#include \"built_in_data.h\"\n\n"
      << "namespace sms::detail {\n\n"
      << "std::span<const BuiltInText> built_in_texts() {\n"
      << "  static const BuiltInText texts[] = {\n"
      << texts.str() << "  };\n"
      << "  return texts;\n"
      << "}\n\n"
      << "std::vector<SiteDefinition> built_in_definitions() {\n"
      << "  return {\n"
      << definitions.str() << "  };\n"
      << "}\n\n"
      << "}  // namespace sms::detail\n";
  out.close();
  if (!out) {
    std::cerr << argv[1] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
