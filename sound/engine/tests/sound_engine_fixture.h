// Device folders under a fresh temporary directory and a console run with the engine's loader and
// the sound interface started over the sound library's scripted platform.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/io/vlibfile.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "sound/engine/vxsoundpsp.h"
#include "sound/tonx/tests/fake_platform.h"
#include "sound/tonx/tonxpsp.h"
#include "sound/tonx/tonxsnd.h"
#include "sound/tonx/tonxsys.h"

class SoundEngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sound-engine-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base = pattern;
    disc = base / "disc";
    for (auto& d : {disc, base / "ms", base / "host"}) std::filesystem::create_directories(d);
    saved = platform::hostOptions();
    platform::hostOptions().disc = disc;
    platform::hostOptions().ms = base / "ms";
    platform::hostOptions().host = base / "host";
  }

  void TearDown() override {
    platform::hostOptions() = saved;
    std::filesystem::remove_all(base);
  }

  // Runs the body as the console's main thread with the loader and the sound interface started,
  // banks in "disc0:/data/wave/"; the library plays over the scripted platform unless given another.
  void run(const std::function<void()>& body, tonxPlatform* services = nullptr) {
    platform::kernel::runConsole([&] {
      vlibLoaderStart();
      tonxPlatform* previous = tonxSetPlatform(services != nullptr ? services : &fake);
      vlibSoundInit();
      EXPECT_TRUE(vlibSoundIsStarted());
      vlibSoundSetWaveDir("disc0:/data/wave/");
      body();
      releaseAtrac3();
      vlibSoundShutdown();
      tonxSetPlatform(previous);
      vlibLoaderStop();
      return 0;
    });
  }

  // Stands in for the library's ATRAC3 decode threads, which do not run on the scripted platform:
  // stopped sounds let go of their decoder slots, so the library's end does not wait for them.
  static void releaseAtrac3() {
    if (!vlibSoundIsStarted()) return;
    tonxSndStopAll(0);
    tonxSysUpdate(0.0f);
    for (int slot = 0; slot < 2; ++slot) {
      if (tonxPspAt3IsBusy(slot)) tonxPspAt3ThreadPass(slot);
    }
  }

  // One game frame: the loader gets time, the data upkeep and the sound update run, and the
  // library's output thread renders one block.
  static void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      sceKernelDelayThread(1000);
      vlibDataUpdate();
      vlibSoundUpdate();
      tonxPspPcmOutputBlock(0);
    }
  }

  void writeFile(const std::string& relative, const std::vector<uint8_t>& data) const {
    const std::filesystem::path file = disc / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  }

  std::filesystem::path base, disc;
  platform::HostOptions saved;
  FakePlatform fake;
};
