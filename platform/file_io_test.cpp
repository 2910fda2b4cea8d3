// The whole-file writer: what is at the path afterwards, whichever way
// the write goes, and that it leaves no temporary file behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/file_io.h"
#include "tests/support/session.h"
#include "tests/support/special_files.h"

namespace rz::test {
namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(WriteFileAtomically, LeavesTheNewFileOrTheOldOneAndNoTemporary) {
  struct Row {
    const char* name;
    const char* before; // the file there first, or null
    IfExists if_exists;
    std::function<int(FileIo&, int fd)> fill;
    std::string error; // empty: the new file is there
    std::string after;
  };
  auto bytes = [](const char* text) {
    return [text](FileIo& io, int fd) { return write_all(io, fd, text, std::strlen(text), 0); };
  };
  const Row rows[] = {
      {"a new file", nullptr, IfExists::fail, bytes("new"), "", "new"},
      {"a file replaced", "old", IfExists::replace, bytes("new"), "", "new"},
      {"a file not replaced", "old", IfExists::fail, bytes("new"), "f: cannot create: File exists", "old"},
      {"a fill that fails", "old", IfExists::replace, [](FileIo&, int) { return ENOSPC; },
       "f: cannot write: No space left on device", "old"},
      {"a fill that fails half way", "old", IfExists::replace,
       [](FileIo& io, int fd) {
         write_all(io, fd, "ne", 2, 0);
         return EIO;
       },
       "f: cannot write: Input/output error", "old"},
      {"a sparse file", nullptr, IfExists::fail,
       [](FileIo& io, int fd) { return io.ftruncate(fd, 3) < 0 ? errno : 0; }, "", std::string(3, '\0')},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    const std::string path = dir / "f";
    if (r.before) write_file(path, r.before);
    FileIo& io = posix_io();
    const std::string e = write_file_atomically(io, path, [&](int fd) { return r.fill(io, fd); }, r.if_exists);
    EXPECT_EQ(e, r.error.empty() ? "" : dir / r.error);
    EXPECT_EQ(slurp(path), r.after);
    EXPECT_EQ(leftover_temporaries(path), std::vector<std::string>{});
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
  }
}

// What is not a regular file at the path stays there, whether the write
// may replace a file or not: refused before anything is made.
TEST(WriteFileAtomically, RefusesToReplaceWhatIsNotARegularFile) {
  for (const SpecialFile& kind : special_files())
    for (IfExists if_exists : {IfExists::replace, IfExists::fail}) {
      SCOPED_TRACE(kind.name + (if_exists == IfExists::fail ? ", never replacing" : ""));
      TempDir dir;
      const std::string path = dir / "f";
      kind.make(path);
      const mode_t before = file_type(path);
      bool filled = false;
      auto fill = [&](int) { return filled = true, 0; };
      EXPECT_EQ(write_file_atomically(posix_io(), path, fill, if_exists),
                path + ": " + kind.says + ", not a regular file");
      EXPECT_FALSE(filled);
      EXPECT_EQ(file_type(path), before);
      EXPECT_EQ(leftover_temporaries(path), std::vector<std::string>{});
    }
}

// A link is replaced itself, as a file is, its target left as it was;
// so is one that leads nowhere.
TEST(WriteFileAtomically, ReplacesALinkNotWhatItNames) {
  for (const char* target : {"target", "missing"}) {
    SCOPED_TRACE(target);
    TempDir dir;
    write_file(dir / "target", "old");
    fs::create_symlink(dir / target, dir / "f");
    EXPECT_EQ(write_file_atomically(posix_io(), dir / "f", "new"), "");
    EXPECT_FALSE(fs::is_symlink(dir / "f"));
    EXPECT_EQ(slurp(dir / "f"), "new");
    EXPECT_EQ(slurp(dir / "target"), "old");
  }
}

} // namespace
} // namespace rz::test
