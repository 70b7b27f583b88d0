// The sharing entry of a small game's sub menu: sends the game's package to another console while
// the launcher's world goes on being drawn, then hands the frame loop back to the sub menu.
#include "engine/graphics/v3dworld.h"
#include "engine/system/vlibmsgdialog.h"
#include "launcher/launcher.h"
#include "launcher/vnetsharing.h"

namespace {

constexpr int kSharingMode = 2;
constexpr int kMessageText = 1;
constexpr int kClosingFrames = 2;
const char kSwitchOff[] =
    "ワイヤレスＬＡＮスイッチがＯＦＦになっています。\nワイヤレスＬＡＮスイッチをＯＮにしてください。";

vlib::graphics::v3dWorld* gSharingWorld = nullptr;

}  // namespace

void launcherSharingFrame() {
  gSharingWorld->IsSkipped();
  gSharingWorld->Step();
}

int SharingSend(launcher*, vlib::graphics::v3dWorld* world, const char* package) {
  gSharingWorld = world;
  if (vnetSharingSwitchOn()) {
    // Refused only while another sharing holds the record; that one tears it down.
    if (vnetSharingInitialize(package, kSharingMode) == 0) {
      vnetSharingSetCallback(launcherSharingFrame);
      for (;;) {
        vnetSharingUpdate();
        if (vnetSharingIsDone()) break;
        launcherSharingFrame();
      }
      vnetSharingTerminate();
    }
  } else {
    int button = 0;
    vlibMessageBox(launcherSharingFrame, launcherSjis(kSwitchOff), kMessageText, &button);
  }
  for (int i = 0; i < kClosingFrames; ++i) launcherSharingFrame();
  return 0;
}
