// The installed sample configuration, found relative to the program.
#include "platform/sample_config.h"

#include <filesystem>
#include <system_error>

namespace rz {

std::string sample_config_beside(const std::string& program) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p = fs::path(program).parent_path() / RIVUZAZ_SAMPLE_FROM_BIN;
  if (!fs::is_regular_file(p, ec)) return "";
  // Folded without resolving links, so a tree reached through one keeps
  // the name it was reached by: /usr/bin/../share/x is /usr/share/x.
  return p.lexically_normal().string();
}

std::string installed_sample_config() {
  std::error_code ec;
  // The kernel's link to the running program, resolved.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  return sample_config_beside(self.string());
}

} // namespace rz
