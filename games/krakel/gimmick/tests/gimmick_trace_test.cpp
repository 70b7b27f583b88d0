// The trace of a stage's objects: the stage line on the first frame pass, a line for every change
// of an object's state or attr, and the field map check after the release pass.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "games/krakel/gimmick/tests/gimmick_fixture.h"
#include "platform/kernel/log.h"

namespace {

class Trace : public GimmickStage {
 protected:
  void SetUp() override {
    path = ::testing::TempDir() + "krakel-gimmick-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::remove(path.c_str());
    platform::setLogFile(path.c_str());
  }
  void TearDown() override {
    platform::setLogFile("");
    std::remove(path.c_str());
    GimmickStage::TearDown();
  }
  std::string Log() {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string path;
};

TEST_F(Trace, TheStageItsChangesAndARestoredFieldMap) {
  draws = {0, 0, 0, 0, 0, 250};
  Begin(1);
  Pass(1);
  BtlStageCallGimmick(0, 2);  // hole 2 draws 250: hole 3
  Pass(2);
  BtlStageReleaseGimmicks();
  const std::string log = Log();
  EXPECT_NE(log.find("krakel: gimmick type 1 family 1 objects 5\n"), std::string::npos) << log;
  EXPECT_NE(log.find("krakel: gimmick step 2 pool 2 state 2 attr 3\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("step 3"), std::string::npos) << "nothing changed on the third pass";
  EXPECT_NE(log.find("krakel: gimmick field map restored\n"), std::string::npos) << log;
}

TEST_F(Trace, ACellLeftBehindIsNamed) {
  Begin(23);
  FieldMapSetAttr(5, 5, CELL_GIMMICK);  // as a unit that forgot to clear it
  BtlStageReleaseGimmicks();
  EXPECT_NE(Log().find("krakel: gimmick field map differs at 5, 5: 0x8000, was 0x0\n"), std::string::npos) << Log();
}

}  // namespace
