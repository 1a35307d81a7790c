#pragma once

// The message pump of the window's thread: long routines of the text layer
// call it (message_pump()) so the window stays alive while they work.

namespace sms {

// Installs the pump for the calling thread, the application's. Once per
// thread is enough; calling it again does nothing. It stays installed: every
// window of the thread shares it, and once the application is gone it does
// nothing.
void install_gui_message_pump();

}  // namespace sms
