// How a command of the image tool gives up: a bad command line (status 2,
// with the usage) or a failure while working (status 1). Either is one
// line, without the tool's name.
#pragma once

#include <string>

namespace rz {

// A bad command line: status 2, with the usage.
struct Usage {
  std::string why;
};
// A failure while working: status 1.
struct Failure {
  std::string why;
};

} // namespace rz
