/*
 * Decides whether a failed request deserves the hint that the sample sites are not running, and
 * words that hint in GBK Chinese and in plain English. The two wording functions do not test
 * whether the hint applies; sample_sites_hint_applies answers that separately.
 */
#include "sites/sample_sites_hint.h"

#include <string_view>

#include "text/codepage.h"
#include "text/primitives.h"

namespace sms {

using namespace sms::literals;

namespace {

bool is_loopback(std::string_view url) {
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) {
    return false;
  }
  std::string_view host = url.substr(scheme_end + 3);
  host = host.substr(0, host.find('/'));
  // Tested before the cut at ':', which would leave just "[" of "[::1]:8080".
  if (host.rfind("[::1]", 0) == 0) {
    return true;
  }
  host = host.substr(0, host.find(':'));
  return host == "localhost" || host.rfind("127.", 0) == 0;
}

}  // namespace

// A loopback URL that came from another source than the build gets no hint.
bool sample_sites_hint_applies(const ChosenSite& site, HttpFailure failure) {
  return failure == HttpFailure::connection && site.base_url_source == BaseUrlSource::build &&
         is_loopback(site.target.base_url);
}

Text sample_sites_hint_line(const std::filesystem::path& settings_file,
                            const std::filesystem::path& sites_folder) {
  return concat_text(
      "提示：示例网站没有运行（可用 sample-sites 启动）。要使用其他网站，请在设置文件 "_gbk,
      utf8_to_ansi(settings_file.string()), " 中设置网址，或在文件夹 "_gbk,
      utf8_to_ansi(sites_folder.string()), " 中添加站点定义。\r\n"_gbk);
}

std::string sample_sites_hint_text(const std::filesystem::path& settings_file,
                                   const std::filesystem::path& sites_folder) {
  return "the sample sites are not running (start them with sample-sites); set the sites in the "
         "settings file " +
         settings_file.string() + ", or add site definitions to the folder " +
         sites_folder.string();
}

}  // namespace sms
