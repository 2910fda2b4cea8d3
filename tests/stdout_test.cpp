// Output that cannot be written: both programs' texts sent to a full disk
// or into a pipe that nobody reads any more must end with one line on
// standard error and status 1, not with status 0 or a silent SIGPIPE.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/session.h"

namespace rz::test {
namespace {

struct Sink {
  const char* name;
  const char* redirect; // shell text that gives the program its standard output
};

// The closed pipe is a FIFO opened for reading and writing, then for
// writing, and its only reader closed: every write to it fails at once.
const Sink kFull{"full disk", "exec 1>/dev/full; "};
const Sink kClosedPipe{"closed pipe", "mkfifo out.fifo && exec 3<>out.fifo 4>out.fifo 3<&- 1>&4 4>&-; "};
const Sink kNull{"/dev/null", "exec 1>/dev/null; "};

ChildResult run_into(const Sink& sink, const std::string& words, const TempDir& dir) {
  return run_shell(std::string("rm -f out.fifo; ") + sink.redirect + "exec " + words, dir.path());
}

TEST(Stdout, AFailedWriteIsReportedWithStatusOne) {
  const std::string tool = std::string(kBinaryDir) + "/rivuzaz-disk";
  const std::string prog = std::string(kBinaryDir) + "/rivuzaz";
  struct Row {
    std::string words;
    const char* program; // the name in the error line
  };
  // Every command of the tool prints a line or a report; rivuzaz prints
  // only its usage and version before the dialogue.
  const std::vector<Row> rows = {
      {tool + " --help", "rivuzaz-disk"},
      {tool + " -V", "rivuzaz-disk"},
      {tool + " create new.img --cylinders 2 --heads 2", "rivuzaz-disk"},
      {tool + " defect d.img 1 0 3 no-id", "rivuzaz-disk"},
      {tool + " fault d.img none", "rivuzaz-disk"},
      {tool + " show d.img", "rivuzaz-disk"},
      {prog + " --help", "rivuzaz"},
      {prog + " --version", "rivuzaz"},
  };
  for (const Sink* sink : {&kFull, &kClosedPipe, &kNull}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(sink->name) + ": " + row.words);
      TempDir dir;
      make_image(dir / "d.img", 4, 2);
      ChildResult r = run_into(*sink, row.words, dir);
      if (!r.exited) {
        ADD_FAILURE() << r.describe();
        continue;
      }
      if (sink == &kNull) {
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        continue;
      }
      EXPECT_EQ(r.status, 1);
      const char* reason = sink == &kFull ? "No space left on device" : "Broken pipe";
      EXPECT_EQ(r.err, std::string(row.program) + ": cannot write standard output: " + reason + "\n");
    }
  }
}

} // namespace
} // namespace rz::test
