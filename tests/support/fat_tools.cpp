#include "tests/support/fat_tools.h"

#include <cstdio>
#include <regex>
#include <sys/wait.h>

namespace rz::test {
namespace {

// Runs sh -c COMMAND; its exit status, with standard output and error in *out.
int sh(const std::string& command, std::string* out) {
  out->clear();
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
  int rc = ::pclose(p);
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

} // namespace

std::string fat_volume_findings(const std::string& dir, const std::string& img, int64_t first, int64_t blocks,
                                const std::string& label) {
  std::string out;
  if (sh("mdir -i " + img + "@@" + std::to_string(first * 512) + " ::", &out) != 0) return "mdir: " + out;
  if (out.find("Volume in drive : is " + label) == std::string::npos) return "mdir shows another label: " + out;
  std::string vol = dir + "/fsck-vol.img";
  if (sh("dd if=" + img + " of=" + vol + " bs=512 skip=" + std::to_string(first) + " count=" + std::to_string(blocks) +
             " status=none",
         &out) != 0)
    return "dd: " + out;
  int rc = sh("fsck.fat -n " + vol, &out);
  std::string rest = std::regex_replace(out, std::regex("fsck.fat [^\n]*\n"), "");
  rest = std::regex_replace(rest, std::regex("Volume label '[^']*' stored in root directory and label '' stored in "
                                             "boot sector and different.\n  Auto-copying volume label from root "
                                             "directory to boot sector.\n"),
                            "");
  rest = std::regex_replace(rest, std::regex("\nLeaving filesystem unchanged.\n"), "");
  rest = std::regex_replace(rest, std::regex("[^\n]*fsck-vol.img: [0-9]+ files, [0-9]+/[0-9]+ clusters\n"), "");
  std::remove(vol.c_str());
  if ((rc != 0 && rc != 1) || !rest.empty()) return "fsck.fat (status " + std::to_string(rc) + "): " + out;
  return {};
}

} // namespace rz::test
