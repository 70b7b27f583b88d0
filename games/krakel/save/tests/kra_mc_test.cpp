// The five operations on the game data over a scripted save wrapper, message box and Memory Stick:
// the request kinds they start, the messages of each fault and what the answers lead to, the
// load's refusal of broken records, and the plates of the battle save and the autosave.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/vlibobject.h"
#include "engine/system/vlibsavedata.h"
#include "engine/system/vlibtext.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/save/kra_mc.h"
#include "games/krakel/save/kra_savecheck.h"

namespace {

// State shared by the fakes and the tests. The first fields script what the wrapper and the player
// answer, the later ones log what the game did; Fresh resets both halves between cases.
struct Script {
  // Starting a request only looks at the front result; vlibSaveDataWait removes it, so both see
  // the same one.
  std::deque<int> polls;    // the wrapper's results, one a request; 1 when none is left
  std::deque<int> buttons;  // the player's buttons, one a message: 1 yes or OK, 2 no; 0 a box that fails
  int freeSpace = 1;        // vlibHasFreeSpace's answer
  int stick = 1;            // a Memory Stick is in
  std::vector<std::uint8_t> disk;
  // What the game did.
  std::vector<int> kinds;
  std::vector<std::string> messages;  // UTF-8, first line
  std::vector<std::string> fills;     // "r,g,b,a order x,y,w,h"
  int frames = 0;                     // dialog frames
  // The value of `frames` when the first message came up; -1 until there is one.
  int framesAtFirstMessage = -1;
} gScript;

// Messages arrive in Shift-JIS and are turned back into UTF-8, so they compare with the literals
// here. Without a line feed, find gives npos and the whole text is kept.
std::string FirstLine(const char* sjis) {
  char utf8[512];
  vlibSjisToUtf8(sjis, utf8, sizeof utf8);
  std::string line = utf8;
  return line.substr(0, line.find('\n'));
}

}  // namespace

// This name is the linker's --wrap form, __wrap_ followed by the mangled symbol. The 17 is the
// length of vlibSaveDataStart and the tail encodes the parameter type, so a changed signature
// needs a new name here and in the link options.
extern "C" int __wrap__Z17vlibSaveDataStartP15vlibSaveRequest(vlibSaveRequest* request) {
  gScript.kinds.push_back(request->mode);
  EXPECT_STREQ(request->gameName, kKraGameName);
  EXPECT_EQ(request->saveName, nullptr);
  // Only looked at, not popped: a load must know already here whether it will succeed, and the
  // wait still needs the result.
  const int poll = gScript.polls.empty() ? 1 : gScript.polls.front();
  if (request->mode == 2 && poll == 1) {
    // A load offers a buffer of 1056 bytes, four more than the record. A disk of 1000 bytes thus
    // reports 1000 and one of 1056 reports 1056, so the game can tell both from the right 1052.
    const std::size_t n = std::min<std::size_t>(gScript.disk.size(), request->dataSize);
    std::memcpy(request->data, gScript.disk.data(), n);
    request->loadedSize = std::uint32_t(n);
  }
  return 0;
}
extern "C" int __wrap__Z16vlibSaveDataWaitv() {
  // An exhausted script means finished, the same default that the start assumes for its load.
  if (gScript.polls.empty()) return 1;
  const int poll = gScript.polls.front();
  gScript.polls.pop_front();
  return poll;
}
extern "C" int __wrap__Z14vlibMessageBoxPFvvEPKciPi(void (*)(), const char* sjis, int, int* button) {
  gScript.messages.push_back(FirstLine(sjis));
  // Noted once per script, so later messages don't move it; a test can then see whether a fault
  // was held for the plate or answered at once.
  if (gScript.framesAtFirstMessage < 0) gScript.framesAtFirstMessage = gScript.frames;
  // With no button scripted, the player says yes or OK.
  const int b = gScript.buttons.empty() ? 1 : gScript.buttons.front();
  if (!gScript.buttons.empty()) gScript.buttons.pop_front();
  *button = b;
  // A scripted 0 also returns an error, as a box that could not start; ShowMessage then reports
  // button 0 to the loop.
  return b == 0 ? -1 : 0;
}
extern "C" int __wrap__Z16vlibHasFreeSpacejj(std::uint32_t small, std::uint32_t large) {
  // Pins the room that SaveWithRoom asks for after a delete; the query is made nowhere else in
  // these operations.
  EXPECT_EQ(small, 196608u);
  EXPECT_EQ(large, 0u);
  return gScript.freeSpace;
}
extern "C" int __wrap__Z23vlibMemoryStickInsertedv() { return gScript.stick; }
extern "C" void __wrap__Z14kitDialogFramev() { ++gScript.frames; }
// The linker's name for the genuine FillRect. The wrapper below logs each call and passes it on,
// so the layer still gets its rectangle.
extern "C" void __real__ZN4vlib8graphics7v2dBase8FillRectEPKfiffff(vlib::graphics::v2dBase*, const float*, int, float,
                                                                 float, float, float);
extern "C" void __wrap__ZN4vlib8graphics7v2dBase8FillRectEPKfiffff(vlib::graphics::v2dBase* self, const float* c,
                                                                 int order, float x, float y, float w, float h) {
  char text[120];
  // %g prints the shortest usual form, so 0.7f reads as 0.7 and whole coordinates have no
  // decimals, as the expected strings are written.
  std::snprintf(text, sizeof text, "%g,%g,%g,%g order %d %g,%g,%g,%g", c[0], c[1], c[2], c[3], order, x, y, w, h);
  gScript.fills.push_back(text);
  __real__ZN4vlib8graphics7v2dBase8FillRectEPKfiffff(self, c, order, x, y, w, h);
}

namespace {

// First lines of the game's messages by entry.
const char kLocked[] = "“メモリースティック”がロックされています。";
const char kFull[] = "“メモリースティック”の空き容量が足りません。";
const char kBroken[] = "セーブデータが破損しています。";
const char kNoData[] = "ＫＲＡＫＥＬ　ＲＵＳＨ";
// Several autosave questions share this first line, so a match proves that a save fault was
// reported but not which one.
const char kSaveFailed[] = "セーブに失敗しました。";
const char kGoOn[] = "このままセーブをしないでゲームを続けますか？";

// Also resets the live gGameData to its defaults; the load test relies on that side effect before
// each case.
std::vector<std::uint8_t> Record() {
  InitializeGameData();
  std::vector<std::uint8_t> r(kKraSaveBytes);
  std::memcpy(r.data(), &gGameData, kKraSaveBytes);
  return r;
}

void Fresh(std::deque<int> polls, std::deque<int> buttons) {
  // Everything goes back to its default, so a test sets freeSpace, stick or disk after this call,
  // not before.
  gScript = {};
  gScript.polls = std::move(polls);
  gScript.buttons = std::move(buttons);
}

TEST(SaveOperations, SaveAndDeleteInPlainMode) {
  struct Case {
    const char* what;
    int (*run)();
    std::deque<int> polls, buttons;
    int freeSpace;
    std::vector<int> kinds;
    std::vector<std::string> messages;
  } cases[] = {
      {"a save that went through", [] { return KraStartSave(nullptr); }, {1}, {}, 1, {3}, {}},
      {"a locked stick", [] { return KraStartSave(nullptr); }, {-4}, {}, 1, {3}, {kLocked}},
      {"a cancelled save: nothing to say", [] { return KraStartSave(nullptr); }, {2}, {}, 1, {3}, {}},
      {"full, yes to deleting, room made: saved again", [] { return KraStartSave(nullptr); }, {-3, 1, 1}, {1}, 1,
       {3, 7, 3}, {kFull}},
      {"full, yes to deleting, still no room: no new attempt", [] { return KraStartSave(nullptr); }, {-3, 1}, {1}, 0,
       {3, 7}, {kFull}},
      {"full, no to deleting", [] { return KraStartSave(nullptr); }, {-3}, {2}, 1, {3}, {kFull}},
      {"full, the question's box cannot start: given up", [] { return KraStartSave(nullptr); }, {-3}, {0}, 1, {3},
       {kFull}},
      {"a delete", [] { return KraStartDelete(nullptr); }, {1}, {}, 1, {7}, {}},
      {"a delete that finds no data", [] { return KraStartDelete(nullptr); }, {-7}, {}, 1, {7}, {kNoData}},
  };
  // In the case where room is made, -3 reports a full stick, button 1 agrees to the delete, the
  // delete takes the first 1, and the second save takes the last. The kinds are therefore 3, 7, 3.
  for (const Case& c : cases) {
    Fresh(c.polls, c.buttons);
    gScript.freeSpace = c.freeSpace;
    EXPECT_EQ(c.run(), 0) << c.what;
    EXPECT_EQ(gScript.kinds, c.kinds) << c.what;
    EXPECT_EQ(gScript.messages, c.messages) << c.what;
  }
}

// Unlike the plain save, an autosave leaves its loop only on success or a yes to going on.
// Refusing the delete on a full stick therefore leads to a second question, which is why that case
// has two buttons and two messages.
TEST(SaveOperations, AutosaveAsksAndEveryNoStartsItAgain) {
  struct Case {
    const char* what;
    std::deque<int> polls, buttons;
    std::vector<int> kinds;
    std::vector<std::string> messages;
  } cases[] = {
      {"saved", {1}, {}, {1}, {}},
      {"the stick taken out, yes to going on without it", {-2}, {1}, {1}, {kSaveFailed}},
      {"the stick taken out, no: tried again", {-2, 1}, {2}, {1, 1}, {kSaveFailed}},
      {"full, no to deleting, yes to going on", {-3}, {2, 1}, {1}, {kSaveFailed, kGoOn}},
      {"full, yes to deleting: the delete, then tried again", {-3, 1, 1}, {1}, {1, 7, 1}, {kSaveFailed}},
      {"a message box that cannot start counts as no", {-1, 1}, {0}, {1, 1}, {kSaveFailed}},
  };
  // One layer serves all the cases, since KraStartAutoSave forgets its layer and its plate state
  // when it returns.
  vlib::graphics::v2dBase* layer = new vlib::graphics::v2dBase();
  for (const Case& c : cases) {
    Fresh(c.polls, c.buttons);
    EXPECT_EQ(KraStartAutoSave(nullptr, layer), 0) << c.what;
    EXPECT_EQ(gScript.kinds, c.kinds) << c.what;
    EXPECT_EQ(gScript.messages, c.messages) << c.what;
  }
  vlibObjectRelease(layer);
}

TEST(SaveOperations, AutosavePlateIsHeldThirtyFramesAndNeedsAStick) {
  vlib::graphics::v2dBase* layer = new vlib::graphics::v2dBase();
  const std::string plate = "0,0,1,0.7 order 8 40,100,400,72";
  Fresh({1}, {});
  KraStartAutoSave(nullptr, layer);
  // The fill is logged once although the dialog runs 30 frames: the plate is drawn before the
  // request starts, not per frame.
  EXPECT_EQ(gScript.fills, std::vector<std::string>{plate});
  EXPECT_EQ(gScript.frames, 30) << "a save that ends at once still shows its plate 30 frames";
  // A no to going on takes the plate away for the question; the new attempt raises it again.
  Fresh({-2, 1}, {2});
  KraStartAutoSave(nullptr, layer);
  EXPECT_EQ(gScript.fills, (std::vector<std::string>{plate, plate}));
  EXPECT_EQ(gScript.framesAtFirstMessage, 0) << "a fault is answered at once, not held";
  Fresh({-2}, {1});
  // Must follow Fresh, which puts the stick back in.
  gScript.stick = 0;
  KraStartAutoSave(nullptr, layer);
  EXPECT_TRUE(gScript.fills.empty()) << "no plate without a stick";
  EXPECT_EQ(gScript.frames, 0);
  vlibObjectRelease(layer);
}

TEST(SaveOperations, BattleSaveShadesTheBattle) {
  vlib::graphics::v2dBase* layer = new vlib::graphics::v2dBase();
  // The script is a full stick, a yes, a delete that works and a save that works.
  Fresh({-3, 1, 1}, {1});
  EXPECT_EQ(KraStartSaveBattle(nullptr, layer), 0);
  EXPECT_EQ(gScript.kinds, (std::vector<int>{3, 7, 3}));
  // Two fills for three requests: each save attempt shades the layer again, the delete between
  // them adds nothing.
  EXPECT_EQ(gScript.fills, (std::vector<std::string>(2, "0,0,0,0.8 order 8 0,0,480,272"))) << "under every attempt";
  vlibObjectRelease(layer);
}

// Only a load that went through with a record that passes the check replaces the game data.
TEST(SaveOperations, LoadReplacesTheGameDataOnlyWithASoundRecord) {
  std::vector<std::uint8_t> saved = Record();
  // Makes the saved record differ from the defaults, so the comparison at the end can tell a
  // replaced game data from an untouched one.
  saved[0x404] = 77;  // versus wins
  std::vector<std::uint8_t> broken = saved;
  // The first kind's stock; only this byte differs from the accepted record.
  broken[0x3e] = 10;  // a stock past 9
  struct Case {
    const char* what;
    int poll;
    std::vector<std::uint8_t> disk;
    int result;
    std::vector<std::string> messages;
  } cases[] = {
      {"a sound record", 1, saved, 1, {}},
      {"no save data", -7, saved, 0, {kNoData}},
      {"the wrapper's damaged data", -6, saved, 0, {kBroken}},
      {"a stock out of range", 1, broken, 0, {kBroken}},
      {"a short record", 1, std::vector<std::uint8_t>(saved.begin(), saved.begin() + 1000), 0, {kBroken}},
      {"a longer record", 1, [&] { auto r = saved; r.resize(kKraSaveBytes + 4); return r; }(), 0, {kBroken}},
      {"cancelled", 2, saved, 0, {}},
      {"full, yes to deleting: a load deletes nothing", -3, saved, 0, {kFull}},
      {"the stick taken out", -2, saved, 0, {"“メモリースティック”を挿入してください。"}},
  };
  for (const Case& c : cases) {
    // Puts the defaults back, so that a success in an earlier case cannot pass for one in this
    // case.
    const std::vector<std::uint8_t> before = Record();
    // No buttons are scripted, so every message gets a yes; the full stick's yes must still leave
    // the load as the only request.
    Fresh({c.poll}, {});
    gScript.disk = c.disk;
    EXPECT_EQ(KraStartLoad(nullptr), c.result) << c.what;
    EXPECT_EQ(gScript.kinds, std::vector<int>{2}) << c.what;
    EXPECT_EQ(gScript.messages, c.messages) << c.what;
    std::vector<std::uint8_t> now(kKraSaveBytes);
    std::memcpy(now.data(), &gGameData, kKraSaveBytes);
    // The whole record is compared, so a partly copied load would fail as well.
    EXPECT_EQ(now, c.result == 1 ? saved : before) << c.what;
  }
}

}  // namespace
