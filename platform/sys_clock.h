// The clock on the system's local time.
#pragma once

#include "platform/clock.h"

namespace rz {

class SystemClock : public Clock {
 public:
  DateTime now() override;
};

} // namespace rz
