// The other side of the acknowledgement log (emu/ack_log.h): whether every
// sector the controller acknowledged is in its image.
#pragma once

#include <string>
#include <vector>

namespace rz {

// Reads the log and the images it names: one line for each acknowledged
// sector that the image does not hold (the write in flight when the log
// ends may have landed or not), empty when all is there.
std::vector<std::string> check_ack_log(const std::string& path);

} // namespace rz
