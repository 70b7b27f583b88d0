// One frame of the carousel while it scrolls: the launcher's update and draw of eight panels, the
// parts and the overlay, and the world's step, which rasterises the 2D layer into the frame. The
// goal is under half of a 33.3 ms frame.
#include <benchmark/benchmark.h>

#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/io/vlibfile.h"
#include "engine/system/vlibsystem.h"
#include "launcher/launcher.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/scheduler.h"

namespace {

void CarouselFrame(benchmark::State& state) {
  platform::hostOptions().disc = LAUNCHER_DISC;
  platform::hostOptions().headless = true;
  platform::kernel::runConsole([&state] {
    vlibStartup();
    vlibSetDataDir("disc0:/PSP_GAME/USRDIR/topmenu/data/");
    vlibDataLoad("topmenu_psp.arc", 1);
    auto* world = new vlib::graphics::v3dWorld();
    const int sounds[kLauncherSounds] = {-1, -1, -1, -1, -1};
    launcher l;
    l.m_IconTotal = launcherVisibleCount();
    launcherLoadIcons(&l, world, sounds);
    l.m_IconOffsetNum = 8;
    for (auto _ : state) {
      // Keep scrolling between entries 8 and 9 without the pad.
      if (l.m_LauncherState != kLauncherScrolling) {
        l.m_LauncherState = kLauncherScrolling;
        l.m_ScrollDirection = l.m_IconOffsetNum == 8 ? kScrollNext : kScrollPrevious;
        l.m_PanelAlpha = 0.25f;
      }
      launcherFrame(&l);
    }
    launcherReleaseIcons(&l);
    vlibObjectRelease(world);
    return 0;
  });
}
BENCHMARK(CarouselFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
