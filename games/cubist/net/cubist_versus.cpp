// A game between consoles as the application runs it: the set-up from the host's shared start
// value, level and every member's character and key type, the way back when the start
// synchronisation fails, the per-frame trace of the lockstep, and the WIN / LOSE screen.
#include "games/cubist/net/cubist_versus.h"

#include <cstring>

#include "engine/graphics/v3dtext.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibtext.h"
#include "games/cubist/game/cubist_game.h"
#include "games/cubist/hud/cubist_hud.h"
#include "games/cubist/net/cubist_net.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/sound/cubist_sound.h"
#include "games/cubist/stage/cubist_stage.h"
#include "games/cubist/view/cubist_v3d.h"
#include "platform/kernel/log.h"
#include "sound/engine/vxsoundpsp.h"

namespace {

// CubistVersusSetUp turns values the link has already gathered (start value, level, player count,
// characters) into a running mode, and CubistVersusKeys adds the key types. The playerCount it
// stores bounds the loops of the other functions, so set-up has to come first. From there a game
// either reaches CubistVersusResult, which runs its own frame loop until the player leaves, or
// ends in CubistVersusStartFailed, which takes down what set-up built.
constexpr float kPi = 3.14159265f;
constexpr int kNearRowPlayerSlot = 90;
constexpr int kWinBannerMinFrames = 8;
constexpr int kPromptFrame = 120;  // frames before CIRCLE may leave the result
const char kPrompt[] = "\x81\x40\x83\x66\x81\x40\x83\x58\x83\x58\x83\x80";  // "　デ　ススム"

vlib::graphics::v3dText* Text() { return vlibTextGetDefault(); }

// The host sits in slot 0 whatever netMyIndex holds; a guest uses the index it was given.
int LocalIndex() { return netHost == 1 ? 0 : netMyIndex; }

std::int16_t lastQuestion[kNetMembers] = {-1, -1, -1};

}  // namespace

void CubistVersusSetUp() {
  resultScreen = 20;
  gApp->playMode = 2;
  gApp->startFlag = 1;
  gApp->commonQuestionDone = 1;
  std::memset(playerFinished, 0, sizeof playerFinished);
  finishWait = 0;
  // Seeding from the shared start value gives every console the same random sequence. A local seed
  // would let their games drift apart.
  vlibRandSeed(static_cast<std::uint32_t>(joinStarting));
  // Levels 0, 1 and 2 become stages 9, 10 and 11; level 2 also gets the wider spacing.
  startStage = sharedLevel + 9;
  stageSpacing = sharedLevel == 2 ? 800.0f : 700.0f;
  playerCount = netPlayerCount;
  cubist_v3d_set_player_slots(LocalIndex(), playerCount);
  for (int i = 0; i < playerCount; ++i) cubist_v3d_player_new(i, memberCharacter[i]);
  for (int i = 1; i < playerCount; ++i) {
    cubist_v3d_etc_init(i);
    cubist_v3d_drop_efe_new(i);
  }
  // Without this reset, a question number left from the previous game could match the new one and
  // its log line would be skipped.
  for (std::int16_t& q : lastQuestion) q = -1;
  platform::logf("cubist: net game stage %d seed %d players %d local %d", startStage, joinStarting, playerCount,
                 LocalIndex());
}

void CubistVersusKeys() {
  for (int i = 0; i < playerCount; ++i) CubistSetKeyType(i, memberKeyType[i]);
}

void CubistVersusStartFailed() {
  vlibSoundBgmStop();
  cubist_pad_vnet_Terminate();
  cubist_v3d_frame();
  delete gGame;
  gGame = nullptr;
  // gApp outlives the game, so its stage pointers are cleared here; CubistVersusTrace, for one,
  // tests them for null before reading a stage.
  for (Stage*& s : gApp->stages) s = nullptr;
  // Starts at 1 to mirror the loop in CubistVersusSetUp, which creates these effects for every
  // player but 0.
  for (int i = 1; i < playerCount; ++i) {
    cubist_v3d_etc_term(i);
    cubist_v3d_drop_efe_delete(i);
  }
  cubist_v3d_player_hide_all();
  cubist_v3d_player_term();
  platform::logf("cubist: net game not started; back to the menus");
}

void CubistVersusTrace() {
  // This is a 32-bit FNV-1a hash over the held and pressed words, taken low byte first. Consoles
  // in step log the same digest for the same net frame, so the first differing line shows where
  // their pads parted.
  std::uint32_t digest = 2166136261u;
  for (int i = 0; i < playerCount && i < 4; ++i)
    for (std::uint32_t w : {playerPad[i].held, playerPad[i].pressed})
      for (int b = 0; b < 4; ++b) digest = (digest ^ ((w >> (8 * b)) & 0xFF)) * 16777619u;
  platform::logf("cubist: net frame %d pads %08x", netFrames, digest);
  for (int i = 0; i < playerCount && i < kNetMembers; ++i) {
    const Stage* s = gApp ? gApp->stages[i] : nullptr;
    if (!s || s->questionNumber == lastQuestion[i]) continue;
    lastQuestion[i] = s->questionNumber;
    platform::logf("cubist: player %d question %d", i, s->questionNumber);
  }
}

void CubistVersusResult() {
  const int local = gApp->localPlayer;
  for (int i = 0; i < playerCount; ++i) cubist_v3d_near_row_remove(i, kNearRowPlayerSlot);
  // The outcome is read from how long the win banner has run: 8 frames or more is a win, 7 or
  // fewer a loss.
  const bool won = winBannerFrames >= kWinBannerMinFrames;
  const int character = memberCharacter[local % kNetMembers];
  if (won) {
    title_jingle_play(1);
    cubist_v3d_player_rot(local, 5 * kPi / 4);
    cubist_v3d_player_pose(local, 1);
  } else {
    title_jingle_play(3);
    cubist_v3d_player_rot(local, character == 2 || character == 4 ? 0.0f : kPi / 2);
    cubist_v3d_player_pose(local, 3);
  }
  cubist_v3d_set_camera_mode(11);
  fadeLevel = 1.0f;
  for (int i = 0; i < playerCount; ++i)
    if (i != local) cubist_v3d_player_pos(i, 999999.0f, 999999.0f, 999999.0f);
  platform::logf("cubist: versus result %s", won ? "WIN" : "LOSE");
  bool leaving = false;
  for (int frame = 0;; ++frame) {
    if (frame == 119) vlibSoundBgmStop();
    cubist_hud_clear();
    if (won) {
      cubist_hud_text(208, 32, 0, 2, "W");
      cubist_hud_text(236, 32, 0, 2, "I");
      cubist_hud_text(248, 32, 0, 2, "N!");
    } else {
      cubist_hud_text(192, 32, 0, 2, "LOSE!");
    }
    if (frame >= kPromptFrame) {
      if (frame == kPromptFrame && Text()) {
        Text()->SetCursor(1, 44, 12);
        Text()->Print(1, kPrompt);
      }
      cubist_hud_part(348, 222, 0, 0);
      if (!leaving && CubistPressedCircle()) {
        if (Text()) Text()->ClearLine(1);
        leaving = true;
      }
    }
    // One level serves both fades. It starts at 1 and falls by 0.1 a frame, held at 0 by the
    // clamp; once leaving is set it climbs again, and passing 1 ends the loop.
    if (leaving) {
      fadeLevel = float(double(fadeLevel) + 0.1);
      if (fadeLevel > 1.0f) break;
    } else if (fadeLevel > 0.0f) {
      fadeLevel = fadeLevel - 0.1f < 0.0f ? 0.0f : float(double(fadeLevel) - 0.1);
    }
    // The flag is raised for this one part only, so the result text and prompt are drawn without
    // it.
    fadeOverlay = 1;
    cubist_hud_part(0, 0, 0, 29);
    fadeOverlay = 0;
    cubist_v3d_frame();
  }
  fadeLevel = 1.0f;
  cubist_hud_clear();
  cubist_v3d_set_camera_mode(108);
  cubist_v3d_frame();
  platform::logf("cubist: versus result left");
}
