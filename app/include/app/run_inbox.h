#pragma once

// The road from worker runs to the window's thread. A run posts what it has
// for the window from its own thread; the inbox hands it over, queued, and
// never waits, so a run can never deadlock with a window that is closing.
//
// The hand-over goes through a queue under our own lock, and the window's
// thread is only woken by a queued call by name: what a run built is read on
// the window's thread only after that lock has passed it over.

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

namespace sms {

class RunInbox : public QObject {
  Q_OBJECT

 public:
  using Delivery = std::function<void()>;

  explicit RunInbox(QObject* parent = nullptr);

  // Any thread: delivery runs later on the inbox's thread, unless the inbox
  // was closed by then. The caller keeps the inbox alive while it posts.
  void post(Delivery delivery);

  // The inbox's thread: nothing posted before or after runs any more.
  void close();

 private slots:
  void deliver_posted();

 private:
  std::mutex mutex_;
  std::deque<Delivery> posted_;  // guarded by mutex_
  bool closed_ = false;          // guarded by mutex_
};

}  // namespace sms
