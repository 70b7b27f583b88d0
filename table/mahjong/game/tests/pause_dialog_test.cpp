// The pause window's two pages driven by the pad, and the buttons each page paints.
#include <gtest/gtest.h>

#include <vector>

#include "table/engine/system/pad.h"
#include "table/engine/tests/display_list.h"
#include "table/mahjong/game/pause_dialog.h"

namespace {

// Checks the pause window by feeding it one-button frames and comparing its page, cursors, sounds
// and leave calls, then the button pictures it paints. The host here only records what the window
// asks of it. A window reacts to the pad only after Open.
struct HostLog : PauseHost {
  void PlaySE(int effect) override { effects.push_back(effect); }
  void Leave() override { ++leaves; }
  std::vector<int> effects;
  int leaves = 0;
};

// One frame with only this button newly pressed.
void Press(dlgPause& dialog, int button) {
  // A fresh pad each time makes the button count as newly pressed, so circle twice in a row is two
  // presses.
  Pad pad(0, 0);
  pad[button].Update(true);
  dialog.Update(pad);
}

struct PauseDialog : ::testing::Test {
  HostLog host;
  // Declared after host, since it is constructed with a reference to it.
  dlgPause dialog{host};

  void Press(int button) { ::Press(dialog, button); }
};

TEST_F(PauseDialog, PagesFollowThePad) {
  struct Case {
    const char* name;
    std::vector<int> presses;
    int page, menuCursor, confirmCursor, leaves;
    std::vector<int> effects;
  };
  using P = dlgPause;
  // Cursors wrap: the question opens on no (1), so down reaches yes (0), and up from the menu's 0
  // reaches 1.
  const Case cases[] = {
      {"circle on leave asks on no", {Pad::kCircle}, P::kConfirm, 0, 1, 0, {4}},
      {"cross in the question returns to the menu", {Pad::kCircle, Pad::kCross}, P::kMenu, 0, 1, 0, {4, 5}},
      {"circle on no returns to the menu", {Pad::kCircle, Pad::kCircle}, P::kMenu, 0, 1, 0, {4, 4}},
      {"yes leaves the game", {Pad::kCircle, Pad::kDown, Pad::kCircle}, P::kConfirm, 0, 0, 1, {4, 3, 4}},
      {"back to the game", {Pad::kUp, Pad::kCircle}, P::kClosed, 1, 0, 0, {3, 4}},
      {"cross closes the menu", {Pad::kCross}, P::kClosed, 0, 0, 0, {5}},
      {"other buttons do nothing", {Pad::kTriangle, Pad::kStart}, P::kMenu, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    HostLog log;
    // Each case gets its own window and log, so no cursor or sound carries over.
    dlgPause d{log};
    d.Open();
    for (int b : c.presses) ::Press(d, b);
    EXPECT_EQ(d.page, c.page) << c.name;
    EXPECT_EQ(d.menuCursor, c.menuCursor) << c.name;
    EXPECT_EQ(d.confirmCursor, c.confirmCursor) << c.name;
    EXPECT_EQ(log.leaves, c.leaves) << c.name;
    EXPECT_EQ(log.effects, c.effects) << c.name;
  }
}

TEST_F(PauseDialog, ClosedWindowIgnoresThePad) {
  Press(Pad::kCircle);
  EXPECT_EQ(dialog.page, dlgPause::kIdle);
  EXPECT_TRUE(host.effects.empty());
}

// The button pictures' v (texels) a page paints, in drawing order.
std::vector<int> ButtonRows(dlgPause& dialog) {
  std::vector<int> rows;
  for (const auto& s : RecordList([&] { dialog.Draw(); }).sprites)
    if (s.dest.x == 80 && (s.dest.y == 124 || s.dest.y == 155)) rows.push_back(s.src.y);  // first strip of each
  return rows;
}

TEST_F(PauseDialog, EachPageHighlightsTheButtonUnderItsCursor) {
  dialog.Open();
  // In the menu a highlighted picture lies 72 texels below its plain one: 0 becomes 72, 48 becomes
  // 120.
  EXPECT_EQ(ButtonRows(dialog), (std::vector<int>{72, 48}));
  Press(Pad::kDown);
  EXPECT_EQ(ButtonRows(dialog), (std::vector<int>{0, 120}));
  // Back to the leave button; circle on the other one would close the menu instead of asking.
  Press(Pad::kUp);
  Press(Pad::kCircle);
  EXPECT_EQ(ButtonRows(dialog), (std::vector<int>{144, 216}));
  dialog.page = dlgPause::kClosed;
  EXPECT_TRUE(ButtonRows(dialog).empty());
}

}  // namespace
