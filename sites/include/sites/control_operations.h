#pragma once

// What a scraper may do to the window. The window implements this on its
// widgets; tests and the command line implement it on plain containers.
//
// A scraper calls these from its own worker thread. Implementations must
// therefore be safe to call from any thread: appends land whole, a row arrives
// with its three cells together, and nothing is carried out once the window
// is gone.

#include "text/types.h"

namespace sms {

// One row of the number list: 序号, 国家, 手机号码.
struct ListRow {
  Text sequence;
  Text country;
  Text number;

  bool operator==(const ListRow&) const = default;
};

class ControlOperations {
 public:
  virtual ~ControlOperations() = default;

  // Appends text (code page 936) whole at the very end of 日志框.
  virtual void append_log(const Text& text) = 0;

  // The current text of 手机号码框, unchanged.
  virtual Text phone_number() = 0;

  // Inserts a row into 超级列表框1 at a 0-based position (0 is the top; a
  // negative position appends at the end).
  virtual void insert_row(int position, const ListRow& row) = 0;
};

}  // namespace sms
