// The small services: the day seed, the nickname's cut, the fade's shape by step, the name entry.
#include <cstring>

#include "games/dicer/app/game.h"
#include "games/dicer/app/services.h"
#include "games/dicer/tests/fixture.h"
#include "platform/system/settings.h"

using namespace dicer_test;

// The seed packs the date into one number: 2006 * 65536 = 131465216, plus 3 * 256 = 768, plus 9
// gives 131465993. The 13 hours on the clock do not show in it.
TEST(Services, DaySeedOfTheLocalDate) {
  platform::system::Settings s = platform::system::settings();
  s.fixedClock = 1141862400 + 13 * 3600;  // 2006-03-09 13:00:00
  platform::system::setSettings(s);
  int seed = 0;
  OnConsole([&] { seed = psdateSeed(); });
  EXPECT_EQ(seed, 131465993);
  EXPECT_EQ(seed, 2006 * 65536 + 3 * 256 + 9);
  // The settings outlive this test, so the fixed clock has to be taken out and written back, or
  // later tests would read this date.
  s.fixedClock.reset();
  platform::system::setSettings(s);
}

// The text is changed in place and may take 28 bytes. A longer one keeps at most 26 and gains a
// two-byte mark. After 25 single bytes, byte 26 is the first half of a pair, so it goes too and
// the result has 27 bytes.
TEST(Services, NicknameFix) {
  const std::string kanji = "\x82\xa0";  // one double-byte character
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {std::string(28, 'a'), std::string(28, 'a')},
      {std::string(29, 'a'), std::string(26, 'a') + "\x81\x63"},
      {std::string(25, 'a') + kanji + kanji, std::string(25, 'a') + "\x81\x63"},  // 29 bytes: no half character
      {std::string(14, 'a') + kanji + std::string(12, 'b'), std::string(14, 'a') + kanji + std::string(12, 'b')},
      {"", "\x96\xbc\x96\xb3\x82\xb5"},
  };
  for (const Case& c : cases) {
    char text[64] = {};
    // No terminator is copied; the zeros already in the buffer end the text.
    std::memcpy(text, c.in.data(), c.in.size());
    NicknameFix(text);
    EXPECT_EQ(std::string(text), c.out) << c.in.size() << " bytes";
    EXPECT_LE(std::strlen(text), 28u);
  }
}

TEST(Services, EmptyNicknameReadsAsNoName) {
  platform::system::Settings s = platform::system::settings();
  const std::string kept = s.nickname;
  s.nickname = "";
  platform::system::setSettings(s);
  OnConsole([] { NicknameRead(); });
  EXPECT_STREQ(nickname, "\x96\xbc\x96\xb3\x82\xb5");
  s.nickname = kept;
  platform::system::setSettings(s);
}

TEST(Services, FadeShapeByStep) {
  for (int step = 0; step <= 2; ++step) EXPECT_EQ(FadeShapeAt(step).cover, 1) << "step " << step;
  const FadeShape ten = FadeShapeAt(10);
  EXPECT_EQ(ten.cover, 2);
  EXPECT_FLOAT_EQ(ten.alpha, 0.25f);
  EXPECT_EQ(ten.halfSize, 240);
  // Alpha does not follow step / 20: it is still 0 at step 5, 0.25 at step 10 and full by step 18.
  EXPECT_FLOAT_EQ(FadeShapeAt(5).alpha, 0.0f);
  for (int step = 18; step <= 20; ++step) {
    EXPECT_EQ(FadeShapeAt(step).cover, 0) << "step " << step;
    EXPECT_FLOAT_EQ(FadeShapeAt(step).alpha, 1.0f);
  }
  // The fade in counts its steps up from 0, the fade out down from 20.
  fadeCover = 1;
  FadeStart(1);
  // The first call applies step 0, so it takes eleven to reach step 10.
  for (int i = 0; i < 11; ++i) FadeStep();
  EXPECT_FLOAT_EQ(fadeAlpha, 0.25f) << "step 10 of the fade in";
  FadeStart(0);
  FadeStep();
  EXPECT_FLOAT_EQ(fadeAlpha, 1.0f) << "step 20 of the fade out";
  // With the call above this makes twenty, which covers steps 20 down to 1.
  for (int i = 0; i < 19; ++i) FadeStep();
  EXPECT_FLOAT_EQ(fadeAlpha, 0.0f) << "the fade out ends covered";
  EXPECT_EQ(FadeIsDone(), 1);
  fadeCover = 0;
}

namespace {

// Runs one frame of the entry and returns 1 once the name is taken. A newly pressed key also
// counts as held; passing only `held` stands for a key kept down from an earlier frame.
int Press(std::uint32_t pressed, std::uint32_t held = 0) {
  playerPads[0].pressed = pressed;
  playerPads[0].held = held | pressed;
  return NameEntryStep();
}

}  // namespace

// Confirming at the end mark with an empty name or "AAAAA" gives "ZEPO", end mark selected, not
// finished; the next confirm takes it.
TEST(Services, NameEntryRefusesEmptyAndAAAAA) {
  for (const char* name : {"", "AAAAA"}) {
    SCOPED_TRACE(name);
    NameEntryStart(name);
    // An empty entry starts on 'A', where a confirm would add the letter, so the end mark is
    // selected by hand.
    if (name[0] == 0) nameEntry.code = 0x40;
    EXPECT_EQ(Press(kPadCircle), 0);
    EXPECT_STREQ(nameEntry.name, "ZEPO");
    EXPECT_EQ(nameEntry.length, 4);
    EXPECT_EQ(nameEntry.code, 0x40);
    EXPECT_EQ(nameEntry.active, 1);
    EXPECT_EQ(Press(kPadCircle), 1) << "ZEPO is accepted";
    EXPECT_EQ(nameEntry.active, 0);
  }
  NameEntryStart("");
  EXPECT_EQ(Press(kPadCircle), 0);
  EXPECT_STREQ(nameEntry.name, "A") << "an empty name takes the current character";
}

TEST(Services, NameEntryHeldKeyRepeatsAndWraps) {
  NameEntryStart("");
  Press(kPadDown);
  EXPECT_EQ(nameEntry.code, 'B');
  std::vector<int> steps;
  for (int frame = 1; frame <= 45; ++frame) {
    const int before = nameEntry.code;
    Press(0, kPadDown);
    if (nameEntry.code != before) steps.push_back(frame);
  }
  // The held key first repeats after 30 frames and then every 5, so 45 frames move the code four
  // times, from 'B' to 'F'.
  EXPECT_EQ(steps, (std::vector<int>{30, 35, 40, 45}));
  Press(0);
  EXPECT_EQ(nameEntry.repeat, 0) << "a frame without the key";
  nameEntry.code = 'Z';
  Press(kPadDown);
  EXPECT_EQ(nameEntry.code, '0');
  Press(kPadUp);
  EXPECT_EQ(nameEntry.code, 'Z');
}
