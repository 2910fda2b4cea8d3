// Files that are not regular ones, put where the programs read or write
// one: each kind with the word the programs' messages use for it.
//
//   for (const SpecialFile& k : special_files()) {
//     k.make(dir / "out");
//     const mode_t before = file_type(dir / "out");
//     ... EXPECT_EQ(err, dir / "out: " + k.says + ", not a regular file\n");
//     EXPECT_EQ(file_type(dir / "out"), before);
//   }
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace rz::test {

struct SpecialFile {
  std::string name;                       // for SCOPED_TRACE
  std::string says;                       // "a FIFO"
  void (*make)(const std::string& path);  // throws std::runtime_error when it cannot
};

// A FIFO, a folder, a socket, a link to /dev/null (a device nobody needs
// to be root to name) and a link to a FIFO.
const std::vector<SpecialFile>& special_files();

// The type bits of what is at path (not followed), 0 when nothing is.
mode_t file_type(const std::string& path);

} // namespace rz::test
