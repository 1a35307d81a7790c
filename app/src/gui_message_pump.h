#pragma once

// The message pump of the window's thread: long routines of the text layer
// call it (message_pump()) so the window stays alive while they work.

namespace sms {

// Installs the pump for the calling thread, which must be the window's.
void install_gui_message_pump();
void remove_gui_message_pump();

}  // namespace sms
