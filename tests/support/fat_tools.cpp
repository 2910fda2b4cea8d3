#include "tests/support/fat_tools.h"

#include <cstdio>
#include <regex>

#include "tests/support/shell.h"

namespace rz::test {

std::string fsck_findings(const std::string& vol) {
  std::string out;
  const int rc = shell("fsck.fat -n " + vol, &out);
  std::string rest = std::regex_replace(out, std::regex("fsck.fat [^\n]*\n"), "");
  rest = std::regex_replace(rest, std::regex("Volume label '[^']*' stored in root directory and label '' stored in "
                                             "boot sector and different.\n  Auto-copying volume label from root "
                                             "directory to boot sector.\n"),
                            "");
  rest = std::regex_replace(rest, std::regex("\nLeaving filesystem unchanged.\n"), "");
  rest = std::regex_replace(rest, std::regex("[^\n]*: [0-9]+ files, [0-9]+/[0-9]+ clusters\n"), "");
  if ((rc != 0 && rc != 1) || !rest.empty()) return "fsck.fat (status " + std::to_string(rc) + "): " + out;
  return {};
}

std::string fat_volume_findings(const std::string& dir, const std::string& img, int64_t first, int64_t blocks,
                                const std::string& label) {
  std::string out;
  if (shell("mdir -i " + img + "@@" + std::to_string(first * 512) + " ::", &out) != 0) return "mdir: " + out;
  if (out.find("Volume in drive : is " + label) == std::string::npos) return "mdir shows another label: " + out;
  std::string vol = dir + "/fsck-vol.img";
  if (shell("dd if=" + img + " of=" + vol + " bs=512 skip=" + std::to_string(first) + " count=" + std::to_string(blocks) +
             " status=none",
         &out) != 0)
    return "dd: " + out;
  std::string found = fsck_findings(vol);
  std::remove(vol.c_str());
  return found;
}

} // namespace rz::test
