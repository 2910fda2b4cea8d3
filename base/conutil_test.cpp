#include "base/conutil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/unwind.h"
#include "tests/support/fakes.h"

namespace rz::test {
namespace {

using Con = FakeSeams;

struct DecCase {
  const char* text;
  uint16_t used;
  int16_t value;
};

TEST(Decval, SignDigitsAndSixteenBitWrap) {
  const DecCase cases[] = {
      {"12abc", 2, 12},   {"abc", 0, 0},       {"", 0, 0},          {"-", 1, 0},
      {"+", 1, 0},        {"-5", 2, -5},       {"+7x", 2, 7},       {"70000", 5, 4464},
      {"65535", 5, -1},   {"-32768", 6, -32768}, {"--5", 1, 0},     {" 5", 0, 0},
      {"007", 3, 7},
  };
  for (const auto& c : cases) {
    int16_t v = 99;
    EXPECT_EQ(decval(c.text, &v), c.used) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

struct HexCase {
  const char* text;
  uint16_t used;
  uint16_t value;
};

TEST(Hexval, DigitsOfBothCasesAndOnlyTheLastFourCount) {
  const HexCase cases[] = {
      {"3f0", 3, 0x3F0}, {"3F0", 3, 0x3F0}, {"0x300", 1, 0},    {"12345", 5, 0x2345},
      {"G", 0, 0},       {"", 0, 0},        {"fFfF", 4, 0xFFFF}, {"ag", 1, 0xA},
      {"-1", 0, 0},
  };
  for (const auto& c : cases) {
    uint16_t v = 99;
    EXPECT_EQ(hexval(c.text, &v), c.used) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

struct NumAnswer {
  const char* input;
  int result;
  int value; // the place afterwards; it starts at 1234
};

TEST(Getdec, Answers) {
  const NumAnswer cases[] = {
      {"12abc\n", 1, 12}, {"abc\n", -1, 0}, {"\n", 0, 1234},     {"", 0, 1234},
      {"-\n", 1, 0},      {"-5\n", 1, -5},  {"70000\n", 1, 4464}, {"   42  \n", 1, 42},
      {" \t \n", 0, 1234},
      // Only 19 characters are read: the 20th digit is dropped with the rest.
      {"00000000000000000012\n", 1, 1},
  };
  for (const auto& c : cases) {
    Con t(c.input);
    int16_t v = 1234;
    EXPECT_EQ(getdec(t.st, &v), c.result) << c.input;
    EXPECT_EQ(v, c.value) << c.input;
  }
}

TEST(Gethex, Answers) {
  const NumAnswer cases[] = {
      {"3f0\n", 1, 0x3F0}, {"0x300\n", 1, 0},     {"12345\n", 1, 0x2345},
      {"G\n", -1, 0},      {"\n", 0, 1234},       {"", 0, 1234},
  };
  for (const auto& c : cases) {
    Con t(c.input);
    uint16_t v = 1234;
    EXPECT_EQ(gethex(t.st, &v), c.result) << c.input;
    EXPECT_EQ(v, c.value) << c.input;
  }
}

TEST(Abbrev, CapitalsMustBeTypedLowerCaseMayFollow) {
  struct Case {
    const char* pattern;
    const char* word;
    int result;
  };
  const Case cases[] = {
      {"CHange", "CH", 1},   {"CHange", "C", 0},       {"CHange", "CHANGE", 1},
      {"CHange", "CHANG", 1}, {"CHange", "CHANGES", 0}, {"CHange", "CHX", 0},
      {"Clearast", "C", 1},  {"Exit", "EXITS", 0},     {"Exit", "EXI", 1},
      {"Exit", "exi", 0},    {"Yes", "", 0},           {"Yes", "Y", 1},
      {"ALL", "AL", 0},      {"ALL", "ALL", 1},        {"ALL", "ALLX", 0},
      {"", "", 1},           {"", "X", 0},             {"Yes", nullptr, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(abbrev(c.pattern, c.word), c.result) << c.pattern << " / " << (c.word ? c.word : "(null)");
}

TEST(Yesno, OnlyYYeYesAreYes) {
  struct Case {
    const char* input;
    int result;
  };
  const Case cases[] = {
      {"y\n", 1},   {"Ye\n", 1},   {"YES\n", 1},  {"yEs\n", 1},   {"  yes\n", 1},
      {"\n", 0},    {"", 0},       {"NO\n", 0},   {"YESS\n", 0},  {"Y ES\n", 0},
      {"yes \n", 0}, {"n\n", 0},   {"\xd9\n", 0},
  };
  for (const auto& c : cases) {
    Con t(c.input);
    EXPECT_EQ(yesno(t.st, "Proceed"), c.result) << c.input;
    EXPECT_EQ(t.con.out(), "Proceed [NO]: ");
  }
}

TEST(Confirm, AsksAreYouSure) {
  Con t("yes\n");
  EXPECT_EQ(confirm(t.st), 1);
  EXPECT_EQ(t.con.out(), "Are you sure (YES/NO) [NO]: ");
}

TEST(Prompt, ShowsTheDefaultAndGivesItForAnEmptyAnswer) {
  Con t("\n");
  EXPECT_STREQ(prompt(t.st, "File name", 80, "RIVUZAZ.CNF"), "RIVUZAZ.CNF");
  EXPECT_EQ(t.con.out(), "File name [RIVUZAZ.CNF]: ");
}

TEST(Prompt, WithoutADefaultAskAndGiveNothingAtEndOfInput) {
  Con t("");
  EXPECT_EQ(prompt(t.st, "Volume", 11, nullptr), nullptr);
  EXPECT_EQ(t.con.out(), "Volume: ");
  EXPECT_TRUE(ateof(t.st));
}

TEST(Prompt, TakesAtMostLenCharactersAndDropsTheRest) {
  std::string line(100, 'a');
  line[79] = 'b';
  line[80] = 'c';
  Con t(line + "\nnext\n");
  EXPECT_EQ(std::string(prompt(t.st, "File", 80, nullptr)), line.substr(0, 80));
  EXPECT_STREQ(prompt(t.st, "File", 80, nullptr), "next");
}

TEST(Prompt, ALenBeyondTheAnswerBufferIsHeldToIt) {
  Con t(std::string(300, 'x') + "\n");
  EXPECT_EQ(std::string(prompt(t.st, "Q", 500, nullptr)), std::string(129, 'x'));
}

TEST(Getline, LongLineGivesTheFirst127AndTheNextCallTheNextLine) {
  std::string line;
  for (int i = 0; i < 130; ++i) line += char('A' + i % 26);
  Con t(line + "\nSECOND\n");
  char buf[128];
  EXPECT_EQ(std::string(getline(t.st, buf, 128)), line.substr(0, 127));
  EXPECT_STREQ(getline(t.st, buf, 128), "SECOND");
  EXPECT_EQ(getline(t.st, buf, 128), nullptr);
  EXPECT_TRUE(ateof(t.st));
}

TEST(Getline, Lines) {
  struct Case {
    const char* input;
    const char* answer; // nullptr: no answer
    bool atend;         // input has ended after the call
  };
  const Case cases[] = {
      {"abc\nx", "abc", false},
      {"  \t lead  \n", "lead  ", false}, // trailing blanks stay
      {" \t \n", nullptr, false},
      {"\n", nullptr, false},
      {"", nullptr, true},
      {"partial", "partial", true}, // a last line without its line end
      {"dos\r\n", "dos", false},     // CR LF ends a line like LF
      {"a\rb\n", "a\rb", false},
  };
  for (const auto& c : cases) {
    Con t(c.input);
    char buf[128];
    const char* ans = getline(t.st, buf, 128);
    if (c.answer)
      EXPECT_STREQ(ans, c.answer) << c.input;
    else
      EXPECT_EQ(ans, nullptr) << c.input;
    EXPECT_EQ(ateof(t.st), c.atend) << c.input;
  }
}

TEST(Getline, ExactlyFullLineKeepsTheNextLine) {
  // n - 1 characters and then the line end: the line end is the rest.
  Con t("abcd\nefgh\n");
  char buf[5];
  EXPECT_STREQ(getline(t.st, buf, 5), "abcd");
  EXPECT_STREQ(getline(t.st, buf, 5), "efgh");
}

TEST(Getline, LongLastLineWithoutLineEndEndsInput) {
  Con t("abcdefgh");
  char buf[5];
  EXPECT_STREQ(getline(t.st, buf, 5), "abcd");
  EXPECT_TRUE(ateof(t.st));
  EXPECT_EQ(getline(t.st, buf, 5), nullptr);
}

TEST(Getline, EndOfInputStaysEnded) {
  // A console that would give more after its end (a terminal's ^D) is
  // not read again.
  Con t("");
  char buf[16];
  EXPECT_EQ(getline(t.st, buf, 16), nullptr);
  t.con = ScriptConsole("more\n");
  EXPECT_EQ(getline(t.st, buf, 16), nullptr);
  EXPECT_EQ(t.con.consumed(), 0u);
}

TEST(Getline, InterruptedReadTakesTheBreak) {
  Con t("ab\ncd\n");
  t.brk.arm();
  t.con.break_at(1, &t.brk);
  char buf[16];
  try {
    getline(t.st, buf, 16);
    FAIL() << "no unwind";
  } catch (const Unwind& u) {
    EXPECT_EQ(u.code, 1);
  }
  EXPECT_TRUE(t.brk.armed);
  EXPECT_EQ(t.brk.pending, 0);
  // The read goes on where the break left it.
  EXPECT_STREQ(getline(t.st, buf, 16), "b");
}

// Counts the handler's installations.
class CountingBreak : public FakeBreak {
 public:
  void arm() override {
    ++arms;
    FakeBreak::arm();
  }
  int arms = 0;
};

TEST(Brkpoll, APendingBreakReArmsAndUnwindsBeforeTheOutput) {
  using Write = void (*)(State&);
  const Write writes[] = {
      [](State& st) { outf(st, "x%d", 1); },
      [](State& st) { errf(st, "y"); },
      [](State& st) { outch(st, 'z'); },
      [](State& st) { brkpoll(st); },
  };
  for (Write w : writes) {
    ScriptConsole con;
    CountingBreak brk;
    brk.arm();
    brk.pending = 1;
    State st;
    st.con = &con;
    st.brk = &brk;
    EXPECT_THROW(w(st), Unwind);
    EXPECT_EQ(brk.arms, 2);
    EXPECT_EQ(con.out() + con.err(), "");
    EXPECT_NO_THROW(w(st)); // the break was taken once
  }
}

TEST(Output, FormatsToTheRightStream) {
  Con t;
  outf(t.st, "%s=%d ", "a", 5);
  outch(t.st, '!');
  errf(t.st, "\a%s\n", std::string(500, 'e').c_str());
  EXPECT_EQ(t.con.out(), "a=5 !");
  EXPECT_EQ(t.con.err(), "\a" + std::string(500, 'e') + "\n");
}

// Plain text, %d and %s are made by hand, the rest by vsnprintf: both
// give what snprintf gives.
TEST(Output, EveryFormatReadsAsSnprintfMakesIt) {
  char want[64];
  auto same = [&](const char* fmt, auto... args) {
    std::snprintf(want, sizeof want, fmt, args...);
    Con t;
    outf(t.st, fmt, args...);
    EXPECT_EQ(t.con.out(), want) << fmt;
  };
  same("no conversion");
  same("");
  same("Cyl %d, Head %d, Sector %d: ", 1023, 15, 16);
  same("%d|%d|%d", 0, -7, INT32_MIN);
  same("%d", INT32_MAX);
  same("%s and %s", "", "x");
  same("%5d|%-3d|%03x", 42, 7, 0xAB);
  same("100%% %d", 3);
  same("%c%s", 'A', "B");
}

TEST(Nomem, EndsWithStatusTwoEvenWithABreakPending) {
  Con t;
  t.brk.arm();
  t.brk.pending = 1;
  try {
    nomem(t.st);
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.status, 2);
  }
  EXPECT_EQ(t.con.err(), "\aInsufficient memory\n");
}

TEST(Wordval, AsAtoiReadsIt) {
  struct Case {
    const char* word;
    int16_t value;
  };
  const Case cases[] = {
      {"0", 0},     {"12", 12},  {"-3", -3},  {"+4", 4},    {"  7", 7},  {"\t8", 8},
      {"ALL", 0},   {"", 0},     {"5X", 5},   {"-", 0},     {"70000", 4464},
      {"65535", -1}, {"1 2", 1}, {"- 1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(wordval(c.word), c.value) << c.word;
}

TEST(Upcase, OnlyLowerCaseAsciiLettersChange) {
  char text[] = "abz AZ 09 {`}\xe4\xfc";
  EXPECT_STREQ(upcase(text), "ABZ AZ 09 {`}\xe4\xfc");
}

TEST(Skipws, SpacesAndTabsOnly) {
  EXPECT_STREQ(skipws(" \t x "), "x ");
  EXPECT_STREQ(skipws("\n x"), "\n x");
  EXPECT_STREQ(skipws("  "), "");
}

TEST(Inrange, SignedBoundsInclusive) {
  struct Case {
    int16_t v, lo, hi;
    int result;
  };
  const Case cases[] = {
      {0, 0, 7, 1}, {7, 0, 7, 1}, {8, 0, 7, 0}, {-1, 0, 7, 0}, {-5, -10, -1, 1}, {3, 5, 1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(inrange(c.v, c.lo, c.hi), c.result) << c.v;
}

TEST(Gcd, Values) {
  struct Case {
    int16_t a, b, result;
  };
  const Case cases[] = {{17, 7, 1}, {16, 4, 4}, {4, 16, 4}, {12, 18, 6}, {17, 17, 17}, {0, 5, 5}};
  for (const auto& c : cases) EXPECT_EQ(gcd(c.a, c.b), c.result) << c.a << "," << c.b;
}

TEST(DosDateTime, DirectoryEntryForm) {
  Con t;
  EXPECT_EQ(dosdate(t.st), 0x0B6D);
  EXPECT_EQ(dostime(t.st), 0x73DD);
  t.clock.when = {2107, 12, 31, 23, 59, 59};
  EXPECT_EQ(dosdate(t.st), (127 << 9) | (12 << 5) | 31);
  EXPECT_EQ(dostime(t.st), (23 << 11) | (59 << 5) | 29);
  t.clock.when = {1975, 6, 1, 0, 0, 1};
  EXPECT_EQ(dosdate(t.st), (0 << 9) | (6 << 5) | 1); // before 1980: held at 1980
  EXPECT_EQ(dostime(t.st), 0);
}

class TtyConsole : public ScriptConsole {
 public:
  bool is_tty() const override { return true; }
};

TEST(Clrscr, ClearsATerminalAndWritesNothingElsewhere) {
  Con t;
  clrscr(t.st);
  EXPECT_EQ(t.con.out(), "");
  TtyConsole tty;
  t.st.con = &tty;
  clrscr(t.st);
  EXPECT_EQ(tty.out(), "\x1b[H\x1b[2J");
}

} // namespace
} // namespace rz::test
