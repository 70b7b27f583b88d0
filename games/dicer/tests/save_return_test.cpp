// A save made in-process with the real save dialog (the automatic form, which goes on by itself)
// is loaded by a later "RETURN" run of the installed module without a question.
#include "games/cubist/tests/headless_run.h"
#include "games/dicer/save/dicer_mc.h"
#include "games/dicer/screens/standins.h"
#include "games/dicer/tests/fixture.h"

TEST(Headless, SaveLoadsOnReturn) {
  cubist_headless::ModuleRun run("dicer_save_return");
  int result = -1;
  dicer_test::OnConsole(
      [&] {
        optionRecord.bgmVolume = 55;
        optionRecord.seVolume = 70;
        result = DicerStartSave(nullptr, 0, 1);
      },
      (run.dir() / "ms").string());
  ASSERT_EQ(result, 0);
  const std::string log = run.Start("", 300, {}, "RETURN");
  EXPECT_EQ(log.find("save message"), std::string::npos) << "no question:\n" << log;
  EXPECT_NE(log.find("dicer: save data loaded (BGM volume 55, SE volume 70)"), std::string::npos) << log;
  EXPECT_NE(log.find("dicer: mode 10 netRole 0"), std::string::npos) << log;
}
