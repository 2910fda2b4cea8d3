// Other people's tools from a test: a shell command with its output, and
// whether a program is installed (tests of optional tools skip without it).
#pragma once

#include <string>

namespace rz::test {

// Runs `sh -c cmd`; its exit status (-1 when it did not exit), with its
// standard output and standard error in *out.
int shell(const std::string& cmd, std::string* out);
// Whether `name` is found in PATH.
bool installed(const std::string& name);
// A whole file's bytes; throws std::runtime_error when it cannot be read.
std::string file_bytes(const std::string& path);

} // namespace rz::test
