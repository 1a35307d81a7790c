#include "gui_message_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include "text/message_pump.h"

namespace sms {

namespace {

thread_local bool pumping = false;
thread_local int holds = 0;

// Processes the events already waiting and returns; never waits for more.
void pump_gui_events() {
  const QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr || application->thread() != QThread::currentThread()) {
    return;
  }
  // An event handled here may run a routine that pumps again; the inner pump
  // would only nest event processing deeper, so it does nothing.
  if (pumping || holds > 0) {
    return;
  }
  pumping = true;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  pumping = false;
}

}  // namespace

void install_gui_message_pump() {
  thread_local bool installed = false;
  if (!installed) {
    set_message_pump_hook(&pump_gui_events);
    installed = true;
  }
}

GuiMessagePumpHold::GuiMessagePumpHold() {
  ++holds;
}

GuiMessagePumpHold::~GuiMessagePumpHold() {
  --holds;
}

}  // namespace sms
