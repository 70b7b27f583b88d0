/*
 * Checks returnPath against one table of accepted and refused arguments. The paths are judged as
 * text alone, so the modules they name need not exist.
 */
#include <gtest/gtest.h>

#include "platform/viewer/viewer.h"

namespace {

using platform::viewer::returnPath;

// An empty result is the refusal, on which viewerMain goes to the launcher. The module root is 23
// characters and a path must be longer, so the bare root is refused.
TEST(ReturnPath, OnlyPlainModulePathsBelowTheModuleRootComeBack) {
  const struct {
    // May be null, as viewerMain passes when it was started without arguments.
    const char* argument;
    bool accepted;
  } cases[] = {
      {"disc0:/PSP_GAME/USRDIR/krakel/src/krakel.qmx.prx", true},
      {"disc0:/PSP_GAME/USRDIR/cubist/src/cubist.qmx.prx", true},
      {"DISC0:/psp_game/usrdir/dicer/src/dicer.qmx.prx", true},  // the disc ignores case
      {"disc0:/PSP_GAME/USRDIR/x.prx", true},
      {nullptr, false},
      {"", false},
      {"disc0:/PSP_GAME/USRDIR/", false},
      {"disc0:/PSP_GAME/USRDIR", false},
      {"disc0:/PSP_GAME/SYSDIR/EBOOT.BIN", false},
      {"disc0:/PSP_GAME/USRDIR/../SYSDIR/EBOOT.BIN", false},
      {"disc0:/PSP_GAME/USRDIR/krakel/../../../x", false},
      {"disc0:/PSP_GAME/USRDIR/./krakel/src/krakel.qmx.prx", false},
      {"disc0:/PSP_GAME/USRDIR/krakel//src/krakel.qmx.prx", false},
      {"disc0:/PSP_GAME/USRDIR/krakel/src/", false},
      {"disc0:/PSP_GAME/USRDIR/krakel\\..\\..\\x", false},
      {"disc0:/PSP_GAME/USRDIR/krakel/src/krakel.qmx.prx\n", false},
      {"umd0:/PSP_GAME/USRDIR/krakel/src/krakel.qmx.prx", false},
      {"ms0:/PSP_GAME/USRDIR/krakel/src/krakel.qmx.prx", false},
      {"host0:/krakel.qmx.prx", false},
      {"/usr/bin/true", false},
      {"RETURN", false},
      {"disc0:/PSP_GAME/USRDIR/basic/htmlviewer.prx", false},  // itself: it would never end
      {"disc0:/PSP_GAME/USRDIR/BASIC/HTMLVIEWER.PRX", false},
  };
  for (const auto& c : cases) {
    const char* shown = c.argument != nullptr ? c.argument : "(null)";
    // An accepted path must come back unchanged, its letter case included; the null row never
    // reaches the std::string constructor, which must not be given null.
    EXPECT_EQ(returnPath(c.argument), c.accepted ? std::string(c.argument) : std::string()) << shown;
  }
}

}  // namespace
