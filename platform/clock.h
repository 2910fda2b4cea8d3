// The clock seam: the local date and time.
#pragma once

namespace rz {

// A local date and time as MS-DOS stamps a file with it.
struct DateTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

// The date and time the program stamps INIT's volume labels with.
class Clock {
 public:
  virtual ~Clock() = default;
  // The local date and time at the call.
  virtual DateTime now() = 0;
};

} // namespace rz
