#include "support/wild_sites.h"

#include <algorithm>
#include <utility>

#include "support/local_servers.h"
#include "text/codepage.h"

namespace sms::test {
namespace {

using Clock = std::chrono::steady_clock;

const char* const kListPage =
    "<html><body><h3>+86 17000000001</h3><h3>+86 17000000002</h3></body></html>";

std::string message_page() {
  return "<html><body><p>发信人：" + WildMessage::sender() +
         "</p><p>内容：【云途出行】您的验证码是 731508，请勿泄露。</p><p>时间：" +
         WildMessage::time() + "</p></body></html>";
}

// The definition of a site laid out as kListPage and message_page(), with
// what the site needs besides.
std::string definition_of(const std::string& name, const std::string& base_url,
                          const std::string& top = "",
                          const std::string& message_path = "/info/86{number}.html",
                          const std::string& message_extra = "") {
  return "name = \"" + name + "\"\nbase_url = \"" + base_url + "\"\n" + top +
         "\n[numbers]\npages = [\"/\"]\nnumber = { left = \"+86\", right = \"</h3>\" }\n"
         "country = \"+86\"\n\n[message]\npath = \"" +
         message_path + "\"\n" + message_extra +
         "sender = { left = \"发信人：\", right = \"<\" }\n"
         "content = { left = \"内容：\", right = \"<\" }\n"
         "time = { left = \"时间：\", right = \"<\" }\n";
}

WildRequest request_of(const httplib::Request& request) {
  return {request.path,
          request.get_header_value("Cookie"),
          request.get_header_value("Referer"),
          request.get_header_value("X-Requested-With"),
          request.get_header_value("Accept"),
          request.get_header_value("User-Agent"),
          Clock::now()};
}

bool is_message_path(const std::string& path) {
  return path.rfind("/info/86", 0) == 0;
}

}  // namespace

WildSite::WildSite() = default;
WildSite::~WildSite() = default;

void WildSite::start(std::unique_ptr<LocalServer> server) {
  server_ = std::move(server);
}

void WildSite::stop() {
  server_.reset();
}

std::string WildSite::base_url() const {
  return server_->url("");
}

std::vector<WildRequest> WildSite::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<WildRequest> WildSite::requests_of(const std::string& path) const {
  std::vector<WildRequest> matching;
  for (WildRequest& request : requests()) {
    if (request.path == path) {
      matching.push_back(std::move(request));
    }
  }
  return matching;
}

void WildSite::record(WildRequest request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
}

// ---- GBK

GbkSite::GbkSite(bool in_meta) : in_meta_(in_meta) {
  start(std::make_unique<LocalServer>([this](httplib::Server& server) {
    server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      record(request_of(request));
      const std::string head =
          in_meta_ ? "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                     "charset=gb2312\"></head><body>"
                   : "<html><head><title>号码</title></head><body>";
      std::string page;
      if (request.path == "/") {
        // A character only GB18030 has (four bytes) stands among the numbers.
        page = utf8_to_ansi(head + "<h3>+86 17000000001</h3>") + "\x81\x30\x81\x30" +
               utf8_to_ansi("<h3>+86 17000000002</h3></body></html>");
      } else if (is_message_path(request.path)) {
        page = utf8_to_ansi(head + "<p>发信人：" + WildMessage::sender() +
                            "</p><p>内容：【云途出行】") +
               "%D6%D0" +
               utf8_to_ansi("文验证码 731508，请勿泄露。</p><p>时间：" + WildMessage::time() +
                            "</p></body></html>");
      } else {
        response.status = 404;
        return;
      }
      response.set_content(page, in_meta_ ? "text/html" : "text/html; charset=GBK");
    });
  }));
}

std::string GbkSite::definition_reading(bool gbk) const {
  return definition_of("国标站", base_url(), gbk ? "charset = \"gbk\"\n" : "");
}

// ---- session

SessionSite::SessionSite(std::chrono::seconds life) : life_(life) {
  start(std::make_unique<LocalServer>([this](httplib::Server& server) {
    server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      record(request_of(request));
      const std::string cookie = request.get_header_value("Cookie");
      const std::string max_age =
          life_.count() > 0 ? "; Max-Age=" + std::to_string(life_.count()) : "";
      if (request.path == "/login") {
        std::string token;
        {
          std::lock_guard lock(session_mutex_);
          token = "s" + std::to_string(given_.size() + 1);
          given_.emplace_back(token,
                              Clock::now() + (life_.count() > 0 ? life_ : std::chrono::hours(1)));
        }
        // In lower case, as some servers write it, beside cookies that must
        // never come back.
        response.headers.emplace("set-cookie", "sid=" + token + "; Path=/; HttpOnly" + max_age);
        response.headers.emplace("Set-Cookie", "elsewhere=1; Path=/elsewhere");
        response.headers.emplace("Set-Cookie", "foreign=1; Domain=example.org");
        response.headers.emplace("Set-Cookie", "secure_only=1; Secure");
        response.set_redirect("/welcome", 302);
        return;
      }
      if (!valid(cookie)) {
        response.status = 403;
        response.set_content("<html>请先访问首页</html>", "text/html; charset=utf-8");
        return;
      }
      if (request.path == "/welcome") {
        // Set on the redirect's second hop, which only a request carrying
        // the first hop's cookie reaches.
        response.headers.emplace("SET-COOKIE", "seen=1; Path=/" + max_age);
        response.set_content("<html>欢迎</html>", "text/html; charset=utf-8");
        return;
      }
      if (cookie.find("seen=1") == std::string::npos) {
        response.status = 403;
        response.set_content("<html>请先访问首页</html>", "text/html; charset=utf-8");
      } else if (request.path == "/") {
        response.set_content(kListPage, "text/html; charset=utf-8");
      } else if (is_message_path(request.path)) {
        response.set_content(message_page(), "text/html; charset=utf-8");
      } else {
        response.status = 404;
      }
    });
  }));
}

bool SessionSite::valid(const std::string& cookie_header) {
  for (const char* leaked : {"elsewhere=", "foreign=", "secure_only="}) {
    if (cookie_header.find(leaked) != std::string::npos) {
      return false;
    }
  }
  std::lock_guard lock(session_mutex_);
  return std::any_of(given_.begin(), given_.end(), [&](const auto& given) {
    return cookie_header.find("sid=" + given.first) != std::string::npos &&
           Clock::now() < given.second;
  });
}

int SessionSite::cookies_given() const {
  std::lock_guard lock(session_mutex_);
  return static_cast<int>(given_.size());
}

std::string SessionSite::definition() const {
  return definition_of("会话站", base_url()) + "\n[session]\ncookies = true\nstart = \"/login\"\n";
}

// ---- headers

HeaderSite::HeaderSite() {
  start(std::make_unique<LocalServer>([this](httplib::Server& server) {
    server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      record(request_of(request));
      if (request.path == "/") {
        response.set_content(kListPage, "text/html; charset=utf-8");
        return;
      }
      const bool asked_right = request.get_header_value("X-Requested-With") == "XMLHttpRequest" &&
                               request.get_header_value("Referer") == base_url() + "/" &&
                               request.get_header_value("Accept") == "application/json" &&
                               !request.get_header_value("User-Agent").empty();
      if (request.path != "/api/sms" || !asked_right) {
        response.status = request.path == "/api/sms" ? 403 : 404;
        response.set_content("<html>forbidden</html>", "text/html; charset=utf-8");
        return;
      }
      response.set_content(message_page(), "text/html; charset=utf-8");
    });
  }));
}

std::string HeaderSite::definition() const {
  return definition_of("头部站", base_url(), "", "/api/sms?phone={number}",
                       "headers = { Referer = \"{base_url}/\", \"X-Requested-With\" = "
                       "\"XMLHttpRequest\", Accept = \"application/json\" }\n");
}

// ---- slow down

SlowDownSite::SlowDownSite(std::string retry_after, int status) {
  start(std::make_unique<LocalServer>([this, retry_after, status](httplib::Server& server) {
    server.Get(".*", [this, retry_after, status](const httplib::Request& request,
                                                 httplib::Response& response) {
      record(request_of(request));
      if (request.path == "/") {
        response.set_content(kListPage, "text/html; charset=utf-8");
      } else if (is_message_path(request.path)) {
        if (requests_of(request.path).size() == 1) {
          response.status = status;
          if (!retry_after.empty()) {
            response.set_header("Retry-After", retry_after);
          }
          response.set_content("<html>Too Many Requests</html>", "text/html; charset=utf-8");
        } else {
          response.set_content(message_page(), "text/html; charset=utf-8");
        }
      } else {
        response.status = 404;
      }
    });
  }));
}

std::string SlowDownSite::definition() const {
  return definition_of("繁忙站", base_url());
}

// ---- browser check

GuardedSite::GuardedSite(int status) {
  start(std::make_unique<LocalServer>([this, status](httplib::Server& server) {
    server.Get(".*", [this, status](const httplib::Request& request, httplib::Response& response) {
      record(request_of(request));
      response.status = status;
      response.set_content(
          "<!DOCTYPE html><html><head><title>Just a moment...</title></head><body>"
          "<form id=\"challenge-form\" action=\"/\">Checking your browser before accessing the "
          "site.</form><script "
          "src=\"/challenge-platform/scripts/check.js\"></script></body></html>",
          "text/html; charset=utf-8");
    });
  }));
}

std::string GuardedSite::definition() const {
  return definition_of("守卫站", base_url());
}

}  // namespace sms::test
