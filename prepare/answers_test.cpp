// The answering console and the progress line, without a disk: what each
// question gets, how a step's messages are judged, what the line shows.
#include "prepare/answers.h"

#include <gtest/gtest.h>

#include "prepare/progress.h"
#include "tests/support/fakes.h"

namespace rz::test {
namespace {

// What the console types after the dialogue has written `out`.
std::string reply(AnswerConsole& con, std::string_view out) {
  // Reads one answer line. An empty answer comes back as "\n" and the end of input as "<EOF>", so
  // the two cannot be confused.
  con.out(out);
  std::string line;
  for (int c; (c = con.getc()) != Console::kEof;) {
    line += char(c);
    if (c == '\n') return line;
  }
  return line + "<EOF>";
}

// A plan with one plain step, one check and the exit. The console keeps references to these
// members, so the rig must outlive it; inner is declared before brk, which binds to it.
struct Rig {
  Plan plan;
  State st;
  FakeBreak inner;
  NotedBreak brk{inner};
  Rig() {
    plan.type = "TWO";
    plan.labels = {"first vol", ""};
    plan.steps = {{"CLEARAST"}, {"RDCHK ALL", StepKind::check}, {"EXIT", StepKind::exit}};
  }
};

TEST(AnswerConsole, EachQuestionOfTheDialogueGetsItsAnswer) {
  Rig r;
  drvdef one, two;
  std::snprintf(one.dname, sizeof one.dname, "ONE");
  std::snprintf(two.dname, sizeof two.dname, "TWO");
  // The plan's type TWO is second in this list, so the menu question below must get 2.
  one.next = &two;
  r.st.cnflist = &one;
  AnswerConsole con(r.plan, "my.cnf", r.st, r.brk, nullptr);
  EXPECT_EQ(reply(con, "Hexadecimal base address of controller I/O ports [300]: "), "\n");
  EXPECT_EQ(reply(con, "How many drives are attached to your Hard Disk Controller [1]: "), "1\n");
  EXPECT_EQ(reply(con, "\nDisk configuration filename [RIVUZAZ.CNF]: "), "my.cnf\n");
  // The menu lines end before the question starts, so only the last line decides the answer.
  EXPECT_EQ(reply(con, "Drive Selection Menu\n\t 1\tONE\n\t 2\tTWO\nEnter drive selection code for unit 0: "), "2\n");
  EXPECT_EQ(reply(con, "\nUpdate Hard Disk driver file (Y/N) [NO]: "), "NO\n");
  EXPECT_EQ(reply(con, "\nUpdate Power Down program file (Y/N) [NO]: "), "NO\n");
  // This first prompt also judges the set-up step, which has left no errors.
  EXPECT_EQ(reply(con, "\nCmd: "), "CLEARAST\n");
  EXPECT_EQ(reply(con, "Are you sure (YES/NO) [NO]: "), "YES\n");
  EXPECT_EQ(reply(con, "\nCmd: "), "RDCHK ALL\n");
  con.err("\aUncorrectable data error\nhpdat\thperr\n000h\t040h\n"); // a bad sector found: the check's work
  EXPECT_EQ(reply(con, "\nCmd: "), "EXIT\n");
  EXPECT_FALSE(con.failed());
  // All three steps have been typed and EXIT has reported nothing, so status 0 leaves the run
  // without a failure.
  con.finish(0);
  EXPECT_FALSE(con.failed()) << con.failure().message;
}

TEST(AnswerConsole, ARetryIsAnsweredNoAndNamedAsTheFailure) {
  Rig r;
  AnswerConsole con(r.plan, "RIVUZAZ.CNF", r.st, r.brk, nullptr);
  EXPECT_EQ(reply(con, "\nCmd: "), "CLEARAST\n");
  EXPECT_EQ(reply(con, "\nCmd: "), "RDCHK ALL\n");
  EXPECT_EQ(reply(con, "\nCmd: "), "EXIT\n");
  // The report comes before the question and is still in the step's error text when the question
  // is answered. Both parts are joined, the question without its bell, its period and "Try again".
  con.err("\aWrite fault error\n");
  EXPECT_EQ(reply(con, "\aCan't write AST.  Try again (YES/NO) [NO]: "), "NO\n");
  // A good exit status must not wipe out the failure already kept.
  con.finish(0);
  ASSERT_TRUE(con.failed());
  EXPECT_EQ(con.failure().step, "EXIT");
  EXPECT_EQ(con.failure().message, "Write fault error; Can't write AST");
}

TEST(AnswerConsole, AfterAFailureOrABreakNothingMoreIsTyped) {
  struct Row {
    const char* what;
    void (*cause)(AnswerConsole&, Rig&);
    const char* step;
    const char* message;
  };
  // Each cause strikes after CLEARAST is typed and before the next prompt. The break has to be
  // taken through r.brk, as NotedBreak notes only what passes through its own take().
  const Row rows[] = {
      {"an error", [](AnswerConsole& c, Rig&) { c.err("\aCan't format Alternate sector area\n"); }, "CLEARAST",
       "Can't format Alternate sector area"},
      {"a break", [](AnswerConsole&, Rig& r) { r.inner.armed = true, r.inner.pending = 1, r.brk.take(); }, "CLEARAST",
       "interrupted"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Rig r;
    AnswerConsole con(r.plan, "RIVUZAZ.CNF", r.st, r.brk, nullptr);
    EXPECT_EQ(reply(con, "\nCmd: "), "CLEARAST\n");
    row.cause(con, r);
    EXPECT_EQ(reply(con, "\nCmd: "), "<EOF>");
    // A second prompt shows that the end of input lasts and that asking again does not replace the
    // first failure.
    EXPECT_EQ(reply(con, "\nCmd: "), "<EOF>");
    ASSERT_TRUE(con.failed());
    // The blame falls on the command already typed, not on RDCHK ALL, which was next.
    EXPECT_EQ(con.failure().step, row.step);
    EXPECT_EQ(con.failure().message, row.message);
  }
}

TEST(AnswerConsole, ASetUpQuestionAskedAgainIsAFailure) {
  Rig r;
  AnswerConsole con(r.plan, "GONE.CNF", r.st, r.brk, nullptr);
  EXPECT_EQ(reply(con, "Disk configuration filename [RIVUZAZ.CNF]: "), "GONE.CNF\n");
  // The error between the two askings gives the failure its message; the repeated question alone
  // would give only "failed".
  con.err("\aCan't open: GONE.CNF\n");
  EXPECT_EQ(reply(con, "Disk configuration filename [RIVUZAZ.CNF]: "), "<EOF>");
  ASSERT_TRUE(con.failed());
  EXPECT_EQ(con.failure().step, "set-up");
  EXPECT_EQ(con.failure().message, "Can't open: GONE.CNF");
}

TEST(FailingMessages, ChecksPassOverTheirBadSectorsButNothingElse) {
  struct Row {
    StepKind kind;
    const char* err;
    const char* fails;
  };
  // Lines without a bell never fail a step, except the abort line. A check passes over belled
  // lines that end in " error", yet an AST overflow still fails it, and an abort brings the
  // passed-over report back as its reason. The last row shows a repeated message kept once.
  const Row rows[] = {
      {StepKind::plain, "", ""},
      {StepKind::plain, "Put back 2 alternate sectors of unit 0\n", ""},
      {StepKind::plain, "\aWrite fault error\nhpdat\n001h\n\aFormat error - aborting\n",
       "Write fault error; Format error - aborting"},
      {StepKind::check, "\aUncorrectable data error\nhpdat\n001h\n\aID not found error\n", ""},
      {StepKind::check, "\aAST overflow, can't append to AST\n\aUncorrectable data error\n",
       "AST overflow, can't append to AST"},
      {StepKind::check, "\aDrive not ready error\nhpdat\n** Aborting **\n", "Drive not ready error, aborted"},
      {StepKind::plain, "\aBad sector number\n\aBad sector number\n", "Bad sector number"},
  };
  for (const Row& row : rows) EXPECT_EQ(failing_messages(row.kind, row.err), row.fails) << row.err;
}

TEST(ProgressLine, ShowsWhatIsKnown) {
  struct Row {
    ProgressView v;
    const char* line;
  };
  // A step with only a name shows just the name and the two times. Pattern 0 leaves the pattern
  // out, while unit 0 is shown. A fraction of 0.5 fills 6 of the 12 marks, and times are in
  // nanoseconds: 70'000'000'000 is 0:01:10.
  const Row rows[] = {
      {{"CLEARAST"}, "CLEARAST  0:00:00  drive 0:00:00"},
      {{"FORMAT ALL", 1, 0, 152, 306, 0.5, 5'000'000'000, 70'000'000'000},
       "FORMAT ALL  unit 1  cyl 152/306  [######------]  0:00:05  drive 0:01:10"},
      {{"WRTCHK ALL", 0, 2, 0, 306, 1.0, 0, 0}, "WRTCHK ALL  unit 0  pattern 2/4  cyl 0/306  [############]  0:00:00  drive 0:00:00"},
  };
  for (const Row& row : rows) EXPECT_EQ(progress_line(row.v), row.line);
}

TEST(ProgressLine, FollowsTheDialoguesProgressOutput) {
  Plan plan;
  plan.geometry = {100, 4};
  PlanUnit second;
  second.first_cyl = 50;
  plan.units = {PlanUnit{}, second};
  std::string shown;
  // The clock stands still at 0 and the sink overwrites shown, so each check sees only the last
  // text written.
  Progress p(plan, [] { return int64_t(0); }, [&](std::string_view s) { shown = s; });
  p.step("FORMAT ALL");
  p.output("\nFormatting logical drive 1...\n\rCyl:  49");
  // Cylinder 49 of 100 must fill half of the bar, six marks of twelve.
  EXPECT_NE(shown.find("FORMAT ALL  unit 1  cyl 49/100  [######------]"), std::string::npos) << shown;
  p.step("WRTCHK ALL");
  // One piece of output may hold several updates parted by carriage returns; the last one,
  // cylinder 0, is what the line must show.
  p.output("\nChecking logical drive 0...\n\rChecking pattern # 4\n\rCyl:  10\rCyl:   0");
  // The last pattern's read walk: most of the unit done.
  EXPECT_NE(shown.find("unit 0  pattern 4/4  cyl 0/100  [#####"), std::string::npos) << shown;
  p.done();
  // The end of the run returns to the line start and erases to its end, so no progress text stays
  // on the terminal.
  EXPECT_EQ(shown, "\r\x1b[K");
}

} // namespace
} // namespace rz::test
