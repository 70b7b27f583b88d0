// The records screen: two pages switched with L, the battle record (the name, the stages cleared
// in the two groups of areas, the versus battles with their wins and losses, each number with its
// label) and the accessory collection (a list of the 16 kinds scrolled four rows at a time).
// Circle on the collection goes on to the customization, to wear what was collected; cross
// leaves, back to the options. Opening it clears the game data's wagers.
#pragma once

#include <cstdint>

#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_title.h"

namespace vlib::graphics {
class v2dBase;
class v3dWorld;
}  // namespace vlib::graphics

constexpr int kRecordsScrollMax = 12;     // the first of the last four kinds
constexpr int kRecordsCountMax = 999999;  // battles, wins and losses shown
constexpr int kRecordsKindMax = 9;        // accessories of a kind shown
constexpr int kRecordsToCustom = 3, kRecordsToOptions = 4;  // what GetSelect reports when decided

// What the screen reads of the game data, each held to what it can show.
int RecordsClears(int group);  // stages cleared: group 0 of areas 0-4 (0..25), 1 of areas 5-9 (0..50)
int RecordsBattles();          // wins plus losses, at most 999999
int RecordsCount(std::int32_t count);  // a versus count, 0..999999
int RecordsKindCount(int kind);        // stock plus the worn parts of the kind, 0..9
int RecordsKindPart(int kind);         // the part id that stands for the kind

class kra_menuData {
 public:
  // `frame` renders a world frame while the backdrop loads (no backdrop without it).
  void Init(vlib::graphics::v3dWorld* world, void (*frame)(void*) = nullptr, void* frameContext = nullptr);
  // The menu context's texture ids (menu texture k at k - 1).
  void SetOwner(const std::int32_t* textureIds) { owner_ = textureIds; }
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  void Term();
  // 1 when circle on the collection chose the customization (GetSelect 3); 0 after cross.
  int IsDecide() const { return m_Decide; }
  int GetSelect() const { return m_Select; }

  float m_SlidePos = kMenuGuideOut;  // pixels the guide items lie right of their place
  float m_SlideSpeed = kMenuSlideSpeed;
  int m_Done = 0;
  int m_LeaveArmed = 0;
  int m_LeaveRequest = 0;
  int m_Decide = 0;
  int m_Select = 1;
  int m_Phase = 0;  // 0 entering, 1 active, 2 leaving
  int m_Page = 0;   // 0 battle record, 1 accessory collection
  int m_Scroll = 0;  // first kind shown on page 1, 0..12
  int m_ClearsLow = 0, m_ClearsHigh = 0;
  int m_SoundCount = 0;  // sounds asked for (decide, cancel, cursor)
  int m_AnimAcc = 0, m_AnimFrame = 0;  // the header's animation (MenuAnimStep)
  int m_Sound = 0;       // the last sound effect asked for: 1 decide, 2 cancel, 3 cursor

 private:
  void RenderRecord();
  void RenderCollection();
  void RenderKind(int row, int kind);
  void Piece(const SheetPiece& piece, float x, float y);

  vlib::graphics::v3dWorld* world_ = nullptr;
  vlib::graphics::v2dBase* layer_ = nullptr;
  const std::int32_t* owner_ = nullptr;
  MenuBackdrop backdrop_;
  MenuPadRepeat repeat_;
};
