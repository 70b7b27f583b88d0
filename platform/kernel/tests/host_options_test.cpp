#include "platform/kernel/host_options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

TEST(HostOptions, ParsesEveryOptionAndKeepsThemForTheHandOver) {
  setenv("DISPLAY", ":0", 1);
  platform::HostOptions o;
  std::string error;
  std::vector<std::string> args = {"--disc", "d", "--ms", "m", "--host", "h", "--frames", "600",
                                   "--input", "tour.txt", "--screenshot", "10:a.png", "--screenshot",
                                   "20:b:c.png", "--audio-out", "out.wav", "--log", "run.log", "--console",
                                   "2", "--clock-group", "3:run.clock", "--argument", "MULTI PLAY", "--headless"};
  ASSERT_TRUE(platform::parseHostOptions(args, &o, &error)) << error;
  EXPECT_EQ(o.disc, "d");
  EXPECT_EQ(o.ms, "m");
  EXPECT_EQ(o.host, "h");
  EXPECT_EQ(o.frames, 600);
  EXPECT_EQ(o.input, "tour.txt");
  ASSERT_EQ(o.screenshots.size(), 2u);
  EXPECT_EQ(o.screenshots[1].frame, 20);
  EXPECT_EQ(o.screenshots[1].file, "b:c.png");
  EXPECT_EQ(o.audioOut, "out.wav");
  EXPECT_EQ(o.log, "run.log");
  EXPECT_EQ(o.console, 2);
  EXPECT_EQ(o.clockGroup, "3:run.clock");
  EXPECT_EQ(o.arguments, std::vector<std::string>{"MULTI PLAY"});
  EXPECT_TRUE(o.headless);
  EXPECT_FALSE(o.headlessForced);
  EXPECT_EQ(o.raw.size(), args.size() - 2) << "the launch argument is not passed on";
}

TEST(HostOptions, RefusesBadOptions) {
  const std::vector<std::vector<std::string>> bad = {
      {"--frames"}, {"--frames", "-3"}, {"--frames", "ten"}, {"--console", "0"}, {"--console", "300"},
      {"--screenshot", "10"}, {"--screenshot", "x:a.png"}, {"--screenshot", "5:"}, {"--fast"}};
  for (const auto& args : bad) {
    platform::HostOptions o;
    std::string error;
    EXPECT_FALSE(platform::parseHostOptions(args, &o, &error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

TEST(HostOptions, HeadlessWithoutADisplay) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  platform::HostOptions o;
  std::string error;
  ASSERT_TRUE(platform::parseHostOptions({}, &o, &error));
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.headlessForced);
  EXPECT_FALSE(o.disc.empty());
}
