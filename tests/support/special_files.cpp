#include "tests/support/special_files.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace rz::test {
namespace {

void check(bool ok, const std::string& what, const std::string& path) {
  if (!ok) throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

void make_fifo(const std::string& p) { check(::mkfifo(p.c_str(), 0644) == 0, "mkfifo", p); }

void make_folder(const std::string& p) { check(std::filesystem::create_directory(p), "mkdir", p); }

// Bound and closed: the socket file stays.
void make_socket(const std::string& p) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  check(p.size() < sizeof a.sun_path, "a socket path too long:", p);
  std::memcpy(a.sun_path, p.c_str(), p.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  check(fd >= 0, "socket", p);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  check(bound, "bind", p);
}

void link_device(const std::string& p) { std::filesystem::create_symlink("/dev/null", p); }

void link_fifo(const std::string& p) {
  make_fifo(p + ".fifo");
  std::filesystem::create_symlink(p + ".fifo", p);
}

} // namespace

const std::vector<SpecialFile>& special_files() {
  static const std::vector<SpecialFile> kinds = {
      {"a FIFO", "a FIFO", make_fifo},
      {"a folder", "a folder", make_folder},
      {"a socket", "a socket", make_socket},
      {"a link to a device", "a device", link_device},
      {"a link to a FIFO", "a FIFO", link_fifo},
  };
  return kinds;
}

mode_t file_type(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

} // namespace rz::test
