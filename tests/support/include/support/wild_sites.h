#pragma once

// Loopback sites as sites are in the wild, each with the definition a user
// would write for it (base URL included): pages in GBK, a session handed out
// by a start page, a page refused without its headers, a site that asks to
// be asked later, and one with a browser check in front of its pages. Every
// one lists the numbers 17000000001 and 17000000002 and shows one message.
// The servers record what they were asked, with the time it came.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sms::test {

class LocalServer;

struct WildRequest {
  std::string path;
  std::string cookie;  // the Cookie header as sent; "" without one
  std::string referer;
  std::string requested_with;  // X-Requested-With
  std::string accept;
  std::string user_agent;
  std::chrono::steady_clock::time_point at;
};

// What every wild site's message page holds (UTF-8), read as the log shows it.
struct WildMessage {
  static std::string sender() { return "1069"; }
  static std::string content() { return "【云途出行】您的验证码是731508，请勿泄露。"; }
  static std::string time() { return "2024-05-01 08:30:05"; }
};

class WildSite {
 public:
  virtual ~WildSite();
  WildSite(const WildSite&) = delete;
  WildSite& operator=(const WildSite&) = delete;

  std::string base_url() const;
  std::vector<WildRequest> requests() const;
  std::vector<WildRequest> requests_of(const std::string& path) const;
  // The definition a user would write for the site.
  virtual std::string definition() const = 0;

 protected:
  WildSite();
  void record(WildRequest request);
  void start(std::unique_ptr<LocalServer> server);
  // Each site's destructor stops the server first: its handlers use the
  // site's own members.
  void stop();

 private:
  mutable std::mutex mutex_;
  std::vector<WildRequest> requests_;    // guarded by mutex_
  std::unique_ptr<LocalServer> server_;  // last: its handlers use the members above
};

// Pages in GBK, the charset named in the Content-Type header or, with
// in_meta, in a <meta http-equiv> of the page alone. Its definition says
// charset = "gbk" unless told otherwise. The message page holds a GBK
// character written as a percent escape (%D6%D0, 中) too.
class GbkSite : public WildSite {
 public:
  explicit GbkSite(bool in_meta);
  ~GbkSite() override { stop(); }
  std::string definition() const override { return definition_reading(true); }
  std::string definition_reading(bool gbk) const;
  static std::string content() { return "【云途出行】中文验证码731508，请勿泄露。"; }

 private:
  bool in_meta_;
};

// A session: /login sets the session cookie ("set-cookie", in lower case,
// with other cookies that must never come back: one for another path, one
// for another domain, a secure one over http) and redirects to /welcome,
// which asks for the cookie; the list and the message pages answer 403
// without it. With a life, each cookie lasts that long (Max-Age), and the
// site forgets it then too. Its definition: [session] cookies = true, start
// = "/login".
class SessionSite : public WildSite {
 public:
  explicit SessionSite(std::chrono::seconds life = std::chrono::seconds(0));
  ~SessionSite() override { stop(); }
  std::string definition() const override;
  int cookies_given() const;

 private:
  bool valid(const std::string& cookie_header);

  std::chrono::seconds life_;
  mutable std::mutex session_mutex_;
  std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> given_;
};

// A message page that answers 403 unless the request carries X-Requested-With:
// XMLHttpRequest and a Referer of the site's list page; its definition gives
// them, and an Accept of its own in place of the default.
class HeaderSite : public WildSite {
 public:
  HeaderSite();
  ~HeaderSite() override { stop(); }
  std::string definition() const override;
};

// A message page that answers the first request with 429 and
// Retry-After: retry_after (or none, when empty), and every later one with
// the message.
class SlowDownSite : public WildSite {
 public:
  explicit SlowDownSite(std::string retry_after, int status = 429);
  ~SlowDownSite() override { stop(); }
  std::string definition() const override;
};

// Every page answers with a browser check: 503 (or 403) and a page that
// asks to wait while the browser is checked.
class GuardedSite : public WildSite {
 public:
  explicit GuardedSite(int status = 503);
  ~GuardedSite() override { stop(); }
  std::string definition() const override;
};

}  // namespace sms::test
