#pragma once

// The history's tables, version by version. A new file is made by every
// step in turn; an older one gets the steps it lacks. Each runs inside the
// one transaction of the upgrade.

#include "sqlite_connection.h"

namespace sms::history_detail {

// Brings the file to kHistorySchemaVersion inside one write transaction.
// Returns the version found: newer than this program's is left alone (and
// nothing is changed).
int upgrade_schema(Connection& connection);

// Registers sms_fold(text), the folding of fold_for_search, which the
// upgrade and the store's inserts use.
void register_functions(Connection& connection);

}  // namespace sms::history_detail
