#pragma once

// The message entry every message scraper appends to the log.

#include "scraper_run.h"
#include "sites/control_operations.h"

namespace sms {

// The entry text: the four labelled fields and a rule of sixteen hyphens.
Text compose_message_entry(const Text& phone_number, const Text& source, const Text& content,
                           const Text& time);

// Appends the run's entry in one piece. The phone box is read again here, so
// the entry shows what the box holds now, not what was requested.
void append_message_entry(ControlOperations& controls, const ScraperRun& run);

}  // namespace sms
