// The test session fixture: images in a temporary folder, a machine over
// them and a State wired to it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/session.h"

namespace rz::test {
namespace {

TEST(Session, WiresTheStateToTheControllerAtTheBase) {
  Session s;
  s.opt.base = 0x320;
  s.image("a.img", 306, 4);
  State& st = s.wire();
  EXPECT_EQ(st.hpbase, 0x320);
  EXPECT_EQ(st.hpcsr, 0x327);
  EXPECT_EQ(st.con, &s.con);
  // Unit 0, head 0 selected: a ready drive with its heads settled.
  st.bus->out(st.hpsdh, 0xA0);
  EXPECT_EQ(st.bus->in(st.hpcsr), Controller::kStReady | Controller::kStSc);
  EXPECT_EQ(st.bus->in(0x300 + 7), 0xFF); // nothing answers at the default base
}

TEST(Session, ChangeCartridgeTakesTheNextOfTheList) {
  Session s;
  std::string a = s.image("a.img", 306, 4);
  s.opt.disk0 = {a, "-"};
  State& st = s.wire();
  st.bus->out(st.hpsdh, 0xA0);
  EXPECT_TRUE(st.bus->in(st.hpcsr) & Controller::kStReady);
  st.change_cartridge(0);
  EXPECT_FALSE(st.bus->in(st.hpcsr) & Controller::kStReady);
  st.change_cartridge(0);
  EXPECT_TRUE(st.bus->in(st.hpcsr) & Controller::kStReady);
}

TEST(Session, MakesADefaultDiskAndRemovesItsFolder) {
  std::string dir;
  {
    Session s;
    s.wire();
    dir = s.dir.path();
    ASSERT_EQ(s.opt.disk0.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(s.opt.disk0[0]), 615ull * 4 * 17 * 512);
  }
  EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(Session, DefectHelpersReachTheImage) {
  Session s;
  std::string a = s.image("a.img", 306, 4);
  add_defect(a, 3, 1, kAllSectors, DefectKind::no_id);
  set_fault(a, DriveFault::write_fault);
  State& st = s.wire();
  st.bus->out(st.hpsdh, 0xA0);
  EXPECT_TRUE(st.bus->in(st.hpcsr) & Controller::kStWf);
  EXPECT_THROW(make_image(a, 306, 4), std::runtime_error); // exists
}

} // namespace
} // namespace rz::test
