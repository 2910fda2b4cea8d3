// The clock on the system's local time.
#pragma once

#include "platform/clock.h"

namespace rz {

// The host's clock, read with localtime_r.
class SystemClock : public Clock {
 public:
  DateTime now() override;
};

} // namespace rz
