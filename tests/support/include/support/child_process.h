#pragma once

// A program run as a child process with its output captured, for testing the
// command-line tools as a user runs them. Every wait has a time budget: a
// child that outlives it is killed and the wait reports failure.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace sms::test {

// Where the child's standard error goes: a pipe, or a pseudo-terminal (so
// that the child sees a terminal there, as a person running it does).
enum class ErrorOutput { pipe, terminal };

class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               ErrorOutput error_output = ErrorOutput::pipe);
  ~ChildProcess();  // kills the child if it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Reads output until stdout holds `text` or the budget runs out; true when
  // it does.
  bool wait_for_output(const std::string& text, std::chrono::milliseconds budget);

  void send_signal(int signal_number);

  // Reads all output until the child ends; its exit status, or nullopt when it
  // was killed by a signal or outlived the budget (then it is killed).
  std::optional<int> wait(std::chrono::milliseconds budget);

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  // Reads what is there within the timeout; false when both pipes are closed.
  bool pump(std::chrono::milliseconds timeout);

  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string out_;
  std::string err_;
};

// Runs the program to its end.
struct ChildResult {
  std::optional<int> status;
  std::string out;
  std::string err;
};
ChildResult run_child(const std::string& program, const std::vector<std::string>& args,
                      std::chrono::milliseconds budget = std::chrono::seconds(60),
                      ErrorOutput error_output = ErrorOutput::pipe);

}  // namespace sms::test
