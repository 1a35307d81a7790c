#pragma once

// Lets a long routine running on the window's thread keep the window alive.
//
// The window layer installs a hook on its own thread; every other thread has
// none, so the pump does nothing there. The hook must only process events that
// are already waiting and never block for new ones.

namespace sms {

using MessagePumpHook = void (*)();

// Installs (or, with nullptr, removes) the hook for the calling thread.
void set_message_pump_hook(MessagePumpHook hook);

// Runs the calling thread's hook, if any.
void message_pump();

}  // namespace sms
