#pragma once

// The exchanges of one job of many pages over one set of connections, each
// one's answer handed on the moment it ends, so that whoever reads the pages
// can use each at once and keeps none it has done with.
//
//   class Pages : public HttpCallFeed {
//     Offer next(Clock::time_point now) override;          // the next page, if any
//     void ended(std::size_t call, HttpAnswer answer) override;  // one page's answer
//   };
//   Pages pages;
//   http_request_each(pages, {.per_server = 6, .in_hand = 6, .stop = stop});
//
// The pool asks the feed for the next call whenever it has fewer than
// in_hand calls under way or waiting; a feed may say "none now, ask again
// later" (a site that asked to be left alone for a while) or "no more". At
// most per_server exchanges run at once to one server (six at the most, as
// browsers keep), the others wait their turn in the order given and reuse a
// connection that comes free (HTTP/1.1 keep-alive). Each exchange has
// exactly the options, limits, stop and failure kinds it would have in
// http_request, its own size bound among them; a call waiting for its turn
// fails as a time-out only when the calls ahead of it to its server get
// nowhere for its time-out, and a call for a server that just got nowhere
// that long fails so at once, so a silent server costs one time-out. The
// work of each turn is in proportion to the exchanges running, however many
// the job has. reuse_object has no effect here; the job's connections stay
// open for later calls, as http_request's do.

#include <chrono>
#include <cstddef>
#include <optional>
#include <stop_token>

#include "text/types.h"
#include "web/http_failure.h"
#include "web/http_request.h"

namespace sms {

// What one exchange brought: the same values http_request gives its
// caller's variables (and gives them too, when the call's options name
// them).
struct HttpAnswer {
  HttpFailure failure = HttpFailure::other;  // none: a response came
  int status = 0;                            // 0 without a response
  Text headers;  // "Name: value" lines of the final response joined by CR LF
  Bytes body;
};

class HttpCallFeed {
 public:
  using Clock = std::chrono::steady_clock;

  struct Offer {
    std::optional<HttpCall> call{};  // the next call
    // Without a call: when to ask again; Clock::time_point::max(): once an
    // exchange has ended.
    Clock::time_point ask_again = Clock::time_point::max();
    bool done = false;  // no more calls
  };

  virtual ~HttpCallFeed() = default;

  // The calls offered are numbered 0, 1, ... in the order offered. A call's
  // in/out texts (extra_headers, send_cookies) are read and written back
  // here, before the next is asked for; its out variables stay the caller's
  // until its answer has come.
  virtual Offer next(Clock::time_point now) = 0;

  // A call has ended, on the thread that runs http_request_each.
  virtual void ended(std::size_t call, HttpAnswer answer) = 0;
};

struct PoolLimits {
  std::size_t per_server = 6;  // 1..6
  std::size_t in_hand = static_cast<std::size_t>(-1);
  // Ends the job: the calls in hand fail as cancelled and no more are asked
  // for. A call's own stop ends that call alone.
  std::stop_token stop{};
};

// Returns once the feed said "no more" and every call it gave has ended, or
// once limits.stop was requested and every call in hand has ended. When no
// request object can be had, every call the feed gives fails as
// object_creation, touching none of the caller's variables.
void http_request_each(HttpCallFeed& feed, const PoolLimits& limits = {});

}  // namespace sms
