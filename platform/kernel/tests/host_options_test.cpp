/*
 * Checks how command-line options become a HostOptions value and how they travel from one module
 * to the next. parseHostOptions fills the value, or refuses the list and leaves an error text.
 * handOverOptions turns a parsed value and a console timeline back into an argument list, which
 * parseHostOptions reads again for the next module. The display variables belong to the whole
 * process and affect the headless result, so a test that depends on them sets or clears them
 * before it parses.
 */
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
                                   "2", "--argument", "MULTI PLAY", "--headless"};
  ASSERT_TRUE(platform::parseHostOptions(args, &o, &error)) << error;
  EXPECT_EQ(o.disc, "d");
  EXPECT_EQ(o.ms, "m");
  EXPECT_EQ(o.host, "h");
  EXPECT_EQ(o.frames, 600);
  EXPECT_EQ(o.input, "tour.txt");
  ASSERT_EQ(o.screenshots.size(), 2u);
  EXPECT_EQ(o.screenshots[1].frame, 20);
  // Only the first colon separates the frame from the file: 20:b:c.png gives frame 20 and file
  // b:c.png.
  EXPECT_EQ(o.screenshots[1].file, "b:c.png");
  EXPECT_EQ(o.audioOut, "out.wav");
  EXPECT_EQ(o.log, "run.log");
  EXPECT_EQ(o.console, 2);
  EXPECT_EQ(o.arguments, std::vector<std::string>{"MULTI PLAY"});
  EXPECT_TRUE(o.headless);
  // headless came from the option itself; DISPLAY is set above, so nothing forced it.
  EXPECT_FALSE(o.headlessForced);
  // args has 23 entries and raw keeps 21 of them: --argument and its value are left out.
  EXPECT_EQ(o.raw.size(), args.size() - 2) << "the launch argument is not passed on";
}

// A hand-over passes the user's options and the console's timeline; the next module parses them
// back: the timeline is restored but not passed on twice, and screenshots already taken are gone.
TEST(HostOptions, TheTimelineTravelsThroughAHandOver) {
  setenv("DISPLAY", ":0", 1);
  platform::HostOptions first;
  std::string error;
  const std::vector<std::string> typed = {"--headless", "--frames", "900", "--screenshot", "300:a.png",
                                          "--screenshot", "600:b.png", "--screenshot", "601:c.png",
                                          "--log", "run.log", "--argument", "MULTI PLAY"};
  ASSERT_TRUE(platform::parseHostOptions(typed, &first, &error)) << error;
  EXPECT_EQ(first.timeline.vblanks, 0);
  EXPECT_EQ(first.screenshots.size(), 3u);

  const platform::ConsoleTimeline now{10016683, 600, {{"message", 2}, {"save=data", 1}}};
  std::vector<std::string> passed = platform::handOverOptions(first, now);
  // The launch argument for the next module is appended by the caller, and an empty one still
  // counts as an argument.
  passed.insert(passed.end(), {"--argument", ""});
  platform::HostOptions next;
  ASSERT_TRUE(platform::parseHostOptions(passed, &next, &error)) << error;
  EXPECT_EQ(next.timeline.timeUs, now.timeUs);
  EXPECT_EQ(next.timeline.vblanks, now.vblanks);
  EXPECT_EQ(next.timeline.answersTaken, now.answersTaken) << "a dialog name may hold '='";
  // raw still carries all three screenshot options; the ones already taken are missing only from
  // the parsed list.
  EXPECT_EQ(next.raw, first.raw) << "the timeline is not among the user's options";
  EXPECT_EQ(next.frames, 900);
  EXPECT_EQ(next.log, "run.log");
  EXPECT_EQ(next.arguments, std::vector<std::string>{""});
  ASSERT_EQ(next.screenshots.size(), 1u) << "frames 300 and 600 were taken before the hand-over";
  EXPECT_EQ(next.screenshots[0].frame, 601);
  EXPECT_EQ(next.screenshots[0].file, "c.png");

  // A second hand-over passes the newer timeline only.
  const platform::ConsoleTimeline later{20000000, 1198, {{"message", 3}}};
  platform::HostOptions third;
  ASSERT_TRUE(platform::parseHostOptions(platform::handOverOptions(next, later), &third, &error)) << error;
  EXPECT_EQ(third.timeline.vblanks, 1198);
  EXPECT_EQ(third.timeline.answersTaken, later.answersTaken);
  // At vertical blank 1198 frame 601 has passed as well, so no screenshot is left.
  EXPECT_TRUE(third.screenshots.empty());
}

TEST(HostOptions, RefusesBadOptions) {
  // Each list holds one mistake: a missing or malformed value, a number outside its range (console
  // 0 or 300, a vblank count too big for 32 bits), an empty name or file, or an unknown option.
  const std::vector<std::vector<std::string>> bad = {
      {"--frames"}, {"--frames", "-3"}, {"--frames", "ten"}, {"--console", "0"}, {"--console", "300"},
      {"--screenshot", "10"}, {"--screenshot", "x:a.png"}, {"--screenshot", "5:"}, {"--fast"},
      {"--console-time", "-1"}, {"--console-time"}, {"--console-vblanks", "1e3"},
      {"--console-vblanks", "999999999999"}, {"--answers-taken", "message"}, {"--answers-taken", "=2"},
      {"--answers-taken", "message=x"}};
  for (const auto& args : bad) {
    platform::HostOptions o;
    std::string error;
    EXPECT_FALSE(platform::parseHostOptions(args, &o, &error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

TEST(HostOptions, HeadlessWithoutADisplay) {
  unsetenv("DISPLAY");
  // Either variable can announce a display, so both have to be gone before headless is forced.
  unsetenv("WAYLAND_DISPLAY");
  platform::HostOptions o;
  std::string error;
  ASSERT_TRUE(platform::parseHostOptions({}, &o, &error));
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.headlessForced);
  EXPECT_FALSE(o.disc.empty());
}
