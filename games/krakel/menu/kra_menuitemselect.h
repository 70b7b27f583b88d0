// The item select before a challenge battle: nine item boxes in three rows, of which the player
// takes one row; its items are added to what player 0 starts the battle with. Only the boxes of
// the row under the cursor play their motion. Whether the player decides or cancels, the row under
// the cursor is written into the challenge item record when the screen has slid out.
#pragma once

#include <cstdint>

#include "games/krakel/battle/player_status.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_title.h"

namespace vlib::graphics {
class v2dBase;
class v3dLight;
class v3dModel;
class v3dWorld;
}  // namespace vlib::graphics

constexpr int kItemBoxes = 9;  // box b lies in row b mod 3, column b div 3
constexpr int kItemRows = 3;

// The box set of a challenge mode: mode 0 set 0, modes 1..3 set 1 (anything else set 0).
int ItemSelectSetOf(int challengeMode);
// The item kind and amount of box `box` (0..8) in set `set` (0..3).
int ItemSelectKind(int set, int box);
int ItemSelectAmount(int set, int box);
// The record that row `row` of set `set` gives, set flag 1.
void ItemSelectRecordOf(int set, int row, std::int32_t record[kItemRecordWords]);

// Sound effects the screen asks for.
enum ItemSelectSound { kItemSoundDecide = 1, kItemSoundCancel = 2, kItemSoundCursor = 3 };

class kra_menuItemSelect {
 public:
  void SetOwner(const std::int32_t* textureIds) { m_Owner = textureIds; }
  // The boxes of the mode's set in the world (none without a world); `frame` renders one world
  // frame while a model loads. A box or backdrop model that does not load ends the program with
  // status 1.
  int Init(vlib::graphics::v3dWorld* world, int challengeMode, void (*frame)(void*) = nullptr, void* frameContext = nullptr);
  // One update after `elapsed` vertical blanks.
  int Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  int Render();
  int Term();
  int IsDecide() const { return m_Decided; }
  int GetItem() const { return m_Row; }
  // Writes the record of the row under the cursor.
  void ItemSet();

  int m_Set = 0;
  int m_Row = 0;  // 0..2
  int m_Decided = 0;
  int m_Phase = 0;  // 0 entering, 1 choosing, 2 leaving
  int m_LeaveStarted = 0;
  int m_Done = 0;  // the end flag the run loop watches
  int m_Kind[kItemBoxes] = {};
  int m_Amount[kItemBoxes] = {};
  int m_Playing[kItemBoxes] = {};  // by model slot: its motion plays (1) or stands at frame 0 (0)
  float m_SlidePos = kMenuGuideOut;  // pixels
  float m_SlideSpeed = kMenuSlideSpeed;  // pixels per vertical blank
  int m_GuideAnim = 0, m_GuideFrame = 0;
  int m_Sound = 0;  // the last sound effect asked for (ItemSelectSound), 0 none

 private:
  void ReadModels();
  void PlayRow(int row, bool play);
  void Frames(int count) const;
  void Choose(std::uint32_t pressed, int step);

  vlib::graphics::v3dWorld* m_World = nullptr;
  vlib::graphics::v2dBase* m_Layer = nullptr;
  vlib::graphics::v3dModel* m_Box[kItemBoxes] = {};  // by model slot m = 3 × row + column
  vlib::graphics::v3dLight* m_BoxLight = nullptr;
  MenuBackdrop m_Backdrop;
  const std::int32_t* m_Owner = nullptr;
  void (*m_Frame)(void*) = nullptr;
  void* m_FrameContext = nullptr;
  MenuPadRepeat m_Repeat;
};
