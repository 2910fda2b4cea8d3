// The program's command line and the machine it opens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "emu/machine.h"
#include "tests/support/session.h"

namespace rz::test {
namespace {

// One row of the command-line table. `words` leaves out the program name, which parse() adds, and
// the disk lists and base are compared only when status is -1.
struct Args {
  std::vector<std::string> words;
  int status;                      // -1: go on
  std::vector<std::string> disk0, disk1;
  uint16_t base;
  // An empty string is found at position 0 of whatever was printed, so "" here demands nothing.
  const char* out;                 // expected substring, or ""
  const char* err;
};

// Builds the argv a real main() would get: the program name first and a null pointer last, which
// argc doesn't count. The pointers lead into the strings of `all`, so it has to be complete before
// the first data() is taken; growing it later could move them.
int parse(const std::vector<std::string>& words, MachineOptions& opt, std::string* out, std::string* err) {
  std::vector<std::string> all{"rivuzaz"};
  all.insert(all.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (auto& w : all) argv.push_back(w.data());
  argv.push_back(nullptr);
  return parse_command_line(int(all.size()), argv.data(), opt, out, err);
}

TEST(CommandLine, TakesImagesAndBaseAndRefusesTheRest) {
  // The base is read as hexadecimal with or without 0x, so "310" gives 0x310. Leading zeros don't
  // count towards its size, while 10000 is one past what uint16_t holds. The longest number is too
  // wide for 64 bits, yet its low 16 bits are 0x300, so a parser that let it wrap would wrongly
  // accept it.
  const Args rows[] = {
      {{}, -1, {}, {}, 0x300, "", ""},
      {{"--disk0", "a.img"}, -1, {"a.img"}, {}, 0x300, "", ""},
      {{"--disk0", "A.img,-,B.img", "--disk1", "c.img"}, -1, {"A.img", "-", "B.img"}, {"c.img"}, 0x300, "", ""},
      {{"--base", "310"}, -1, {}, {}, 0x310, "", ""},
      {{"--base", "0x3F0"}, -1, {}, {}, 0x3F0, "", ""},
      {{"--base", "0X0"}, -1, {}, {}, 0x0, "", ""},
      {{"--base=fff0"}, -1, {}, {}, 0xFFF0, "", ""},
      {{"--base", "305"}, 2, {}, {}, 0x300, "", "--base: 305 is not a hexadecimal multiple of 10"},
      {{"--base", "XYZ"}, 2, {}, {}, 0x300, "", "usage: rivuzaz"},
      {{"--base", "00000310"}, -1, {}, {}, 0x310, "", ""},
      {{"--base", "0x0000000000000000000fff0"}, -1, {}, {}, 0xFFF0, "", ""},
      {{"--base", "10000"}, 2, {}, {}, 0x300, "", "--base: 10000"},
      {{"--base", "00010000"}, 2, {}, {}, 0x300, "", "--base: 00010000"},
      {{"--base", "100000000000000000300"}, 2, {}, {}, 0x300, "", "--base: 100000000000000000300"},
      {{"--base", "-10"}, 2, {}, {}, 0x300, "", "usage: rivuzaz"},
      {{"--base", "+10"}, 2, {}, {}, 0x300, "", "--base: +10"},
      {{"--base", "0x"}, 2, {}, {}, 0x300, "", "--base: 0x"},
      {{"--base"}, 2, {}, {}, 0x300, "", "usage: rivuzaz"},
      {{"--disk0", "a.img,,b.img"}, 2, {}, {}, 0x300, "", "--disk0: empty image name"},
      {{"--disk1", ","}, 2, {}, {}, 0x300, "", "--disk1: empty image name"},
      {{"--frobnicate"}, 2, {}, {}, 0x300, "", "usage: rivuzaz"},
      {{"extra"}, 2, {}, {}, 0x300, "", "usage: rivuzaz"},
      {{"--help"}, 0, {}, {}, 0x300, "usage: rivuzaz [--disk0 IMAGE[,IMAGE...]]", ""},
      {{"--version"}, 0, {}, {}, 0x300, "rivuzaz " RIVUZAZ_VERSION "\n", ""},
      {{"-h"}, 0, {}, {}, 0x300, "usage: rivuzaz [--disk0 IMAGE[,IMAGE...]]", ""},
      {{"-V"}, 0, {}, {}, 0x300, "rivuzaz " RIVUZAZ_VERSION "\n", ""},
      {{"--disk0", "a.img", "-h"}, 0, {}, {}, 0x300, "  -h, --help", ""},
  };
  for (const Args& r : rows) {
    std::string shown;
    for (auto& w : r.words) shown += w + " ";
    SCOPED_TRACE(shown);
    // Fresh for each row, so that the defaults show wherever an option is not given.
    MachineOptions opt;
    std::string out, err;
    EXPECT_EQ(parse(r.words, opt, &out, &err), r.status);
    EXPECT_NE(out.find(r.out), std::string::npos) << out;
    EXPECT_NE(err.find(r.err), std::string::npos) << err;
    // The usage text must follow every refusal, also where the row looks for a more specific
    // message.
    if (r.status == 2) {
      EXPECT_NE(err.find("usage: rivuzaz"), std::string::npos);
    }
    if (r.status != 2) {
      EXPECT_EQ(err, "");
    }
    // After --help or a refusal the options are left unchecked: the row with a.img and -h lists no
    // disk0.
    if (r.status == -1) {
      EXPECT_EQ(opt.disk0, r.disk0);
      EXPECT_EQ(opt.disk1, r.disk1);
      EXPECT_EQ(opt.base, r.base);
    }
  }
}

TEST(CommandLine, TheAcknowledgementLogIsAHiddenTestHook) {
  MachineOptions opt;
  std::string out, err;
  EXPECT_EQ(parse({"--ack-log", "x.log", "--disk0", "a.img"}, opt, &out, &err), -1);
  EXPECT_EQ(opt.ack_log, "x.log");
  EXPECT_EQ(parse({"--help"}, opt, &out, &err), 0);
  EXPECT_EQ(out.find("ack"), std::string::npos);
}

TEST(CommandLine, TimingFlags) {
  // Neither flag may switch on the other, and their order doesn't matter.
  for (const auto& [words, real, time] : std::vector<std::tuple<std::vector<std::string>, bool, bool>>{
           {{}, false, false},
           {{"--real-timing"}, true, false},
           {{"--disk-time"}, false, true},
           {{"--disk-time", "--real-timing", "--disk0", "a.img"}, true, true}}) {
    MachineOptions opt;
    std::string out, err;
    EXPECT_EQ(parse(words, opt, &out, &err), -1) << err;
    EXPECT_EQ(opt.real_timing, real);
    EXPECT_EQ(opt.disk_time, time);
  }
}

TEST(ClockTime, HoursMinutesSecondsToTheNearestSecond) {
  // Half a second rounds up, and hours carry no leading zero: 2294 s is 38 * 60 + 14, so 0:38:14.
  // The casts make the products 64-bit, since 59 * 1'000'000'000 overflows an int.
  const std::pair<int64_t, const char*> rows[] = {
      {0, "0:00:00"},
      {499'999'999, "0:00:00"},
      {500'000'000, "0:00:01"},
      {int64_t(59) * 1'000'000'000, "0:00:59"},
      {int64_t(2294) * 1'000'000'000, "0:38:14"},
      {int64_t(36000 + 61) * 1'000'000'000, "10:01:01"},
  };
  for (const auto& [ns, text] : rows) EXPECT_EQ(clock_time(ns), text) << ns;
}

// Runs in a temporary current folder.
class InTempDir : public testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  // Runs before the members are destroyed, so the process has left the folder by the time dir_
  // goes.
  void TearDown() override { std::filesystem::current_path(old_); }
  TempDir dir_;
  std::filesystem::path old_;
};

TEST_F(InTempDir, TheDefaultDiskIsMadeOnceAndSaidSoAtTheEnd) {
  std::string error;
  auto m = Machine::open({}, &error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->closing_note(), "rivuzaz: made rivuzaz0.img, an unformatted disk of 615 cylinders and 4 heads");
  EXPECT_EQ(std::filesystem::file_size("rivuzaz0.img"), 615ull * 4 * 17 * 512);
  // The first machine must go before the second opens: the assignment below evaluates its right
  // side first, which would have both on the same image at once.
  m.reset();
  ASSERT_TRUE(m = Machine::open({}, &error)) << error;
  EXPECT_EQ(m->closing_note(), "");
}

TEST_F(InTempDir, OpeningFailsWithOneLine) {
  make_image("a.img", 2, 2);
  std::filesystem::create_directory("sub");
  write_file("rivuzaz0.img.json", "{}"); // a stray description, no image
  struct Row {
    const char* name;
    std::vector<std::string> disk0, disk1;
    const char* ack_log;
    const char* error;
  };
  // The duplicates are spelled differently from a.img, so comparing the names as text would not
  // catch them. "sub" exists so that sub/../a.img resolves.
  const Row rows[] = {
      {"missing image", {"b.img"}, {}, "", "rivuzaz: b.img: no such disk image"},
      {"same image in both units", {"a.img"}, {"sub/../a.img"}, "", "rivuzaz: sub/../a.img: the same image as a.img"},
      {"same image twice in a list", {"a.img", "-", "./a.img"}, {}, "", "rivuzaz: ./a.img: the same image as a.img"},
      {"default refuses to overwrite", {}, {}, "", "rivuzaz: rivuzaz0.img.json: already exists"},
      {"log in a missing folder", {"a.img"}, {}, "nowhere/ack.log", "rivuzaz: nowhere/ack.log: cannot open"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    MachineOptions opt;
    opt.disk0 = r.disk0;
    opt.disk1 = r.disk1;
    opt.ack_log = r.ack_log;
    std::string error;
    EXPECT_FALSE(Machine::open(opt, &error));
    // rfind from position 0 can match only at the start, so this tests a prefix and leaves the
    // rest of the line free.
    EXPECT_EQ(error.rfind(r.error, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  // Refusing the default image must not leave one half made.
  EXPECT_FALSE(std::filesystem::exists("rivuzaz0.img"));
}

TEST_F(InTempDir, AnEmptyDriveIsNotReadyUntilTheCartridgeChanges) {
  make_image("a.img", 2, 2);
  std::string error;
  MachineOptions opt;
  opt.disk0 = {"-", "a.img"};
  auto m = Machine::open(opt, &error);
  ASSERT_TRUE(m) << error;
  PortBus& bus = m->bus();
  // Polls the status port until busy clears and gives the status that ended the wait. It has no
  // limit, so a controller that stayed busy would hang the test.
  auto wait = [&] {
    uint8_t s;
    while ((s = bus.in(0x307)) & Controller::kStBusy) {
    }
    return s;
  };
  bus.out(0x306, 0xA0);
  EXPECT_EQ(bus.in(0x307), 0);
  bus.out(0x307, 0x10); // restore
  EXPECT_EQ(wait(), Controller::kStErr);
  EXPECT_EQ(bus.in(0x301), Controller::kErAbort);
  // Moves unit 0 from "-" to a.img, the next in its list. The unit stays selected, so the same
  // command now succeeds without another write to 0x306.
  m->change_cartridge(0);
  bus.out(0x307, 0x10);
  EXPECT_EQ(wait(), Controller::kStReady | Controller::kStSc);
  bus.out(0x306, 0xB0);
  EXPECT_EQ(bus.in(0x307), 0); // unit 1: no drive
  // A disk0 list was given, so no default image was made and there is nothing to tell.
  EXPECT_EQ(m->closing_note(), "");
}

} // namespace
} // namespace rz::test
