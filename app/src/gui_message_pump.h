#pragma once

// The message pump of the window's thread: long routines of the text layer
// call it (message_pump()) so the window stays alive while they work.

namespace sms {

// Installs the pump for the calling thread, the application's. Once per
// thread is enough; calling it again does nothing. It stays installed: every
// window of the thread shares it, and once the application is gone it does
// nothing.
void install_gui_message_pump();

// While one lives, the pump of its thread does nothing: a window being built
// must not run events (a queued result, a timer) against a half-made window.
class GuiMessagePumpHold {
 public:
  GuiMessagePumpHold();
  ~GuiMessagePumpHold();
  GuiMessagePumpHold(const GuiMessagePumpHold&) = delete;
  GuiMessagePumpHold& operator=(const GuiMessagePumpHold&) = delete;
};

}  // namespace sms
