#include "text/message_pump.h"

namespace sms {

namespace {
// One hook per thread: only the window's thread ever installs one, so worker
// threads run long routines without touching the window.
thread_local MessagePumpHook current_hook = nullptr;
}  // namespace

void set_message_pump_hook(MessagePumpHook hook) {
  current_hook = hook;
}

void message_pump() {
  if (current_hook != nullptr) {
    current_hook();
  }
}

}  // namespace sms
