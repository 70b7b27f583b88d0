// The name entry: up to eight double-byte characters picked from a grid of hiragana, katakana or
// letters, digits and signs; the voiced-sound marks turn the kana before the cursor into its voiced
// form. Page buttons beside the grid switch the page, END asks for confirmation, and a confirmed
// name goes into the game data twice: as its eight cells and as the Shift-JIS name the rest of the
// game shows.
#pragma once

#include <cstdint>

#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/name_table.h"

namespace vlib::graphics {
class v2dBase;
class v3dWorld;
}  // namespace vlib::graphics

constexpr int kNameSlots = 8;

// A cell of the character table, as the game data stores it.
struct NameChar {
  std::uint8_t col, row, page;
};
constexpr NameChar kNameBlank = {5, 5, 0};  // the full-width space

// The cell holds no character (a space, a gap of the table, or a cell outside it).
bool NameCharIsBlank(NameChar c);
// What a voiced-sound mark (`semi` for the semi-voiced one) makes of a kana; other cells unchanged.
NameChar NameCharVoiced(NameChar c, bool semi);

class kra_menuNameEntry {
 public:
  void SetOwner(const std::int32_t* textureIds) { owner_ = textureIds; }
  // Loads the name and its cells from the game data (a cell outside the table reads as blank).
  // With a world (and `frame`, which renders one world frame while a model loads) the menus'
  // backdrop is built behind the screen; a backdrop that does not load ends the program with
  // status 1.
  void Init(vlib::graphics::v3dWorld* world, void (*frame)(void*) = nullptr, void* frameContext = nullptr);
  // One update after `elapsed` vertical blanks.
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  void Term();
  int IsDecide() const { return m_Decided; }

  int m_Phase = 0;  // 0 slide-in, 1 editing, 2 slide-out
  float m_SlidePos = 216.0f, m_SlideSpeed = 12.0f;  // pixels, pixels per vertical blank
  int m_Zone = 0;   // 0 grid, 1 page buttons, 2 END
  int m_Page = 0;
  int m_GridCol = 0, m_GridRow = 0;
  int m_NamePos = 0;
  NameChar m_NameChars[kNameSlots];
  char m_NameCode[kGameDataNameBytes] = {};   // the working Shift-JIS name
  char m_SavedName[kGameDataNameBytes] = {};  // the name record the game data gets at the end
  int m_ConfirmOpen = 0, m_Decided = 0, m_SlideOutDone = 0, m_Done = 0;
  float m_EndPulse = 1.0f;
  int m_GuideAcc = 0, m_GuideFrame = 0;  // the title header's animation counter and frame
  int m_Sound = 0;  // the last sound effect asked for: 1 decide, 2 cancel or refused, 3 cursor

 private:
  int PadStep(std::uint32_t held, std::uint32_t pressed);
  void BuildNameCode();
  void InitNamePos();
  void EditStep(int dir);
  void GridStep(int dir);
  void PageStep(int dir);
  void EndStep(int dir);
  bool EnterChar();
  void Delete();
  void RemoveSlot(int slot);
  void DrawGlyph(NameChar c, float x, float y) const;
  void Cut(int texture, float x, float y, float w, float h, float l, float t, float r, float b, const float colour[4],
           int priority) const;
  void DrawWindow(float left, float top, float right, float bottom) const;
  void DrawPages() const;
  void DrawEnd() const;
  void DrawCursor() const;

  vlib::graphics::v3dWorld* world_ = nullptr;
  vlib::graphics::v2dBase* layer_ = nullptr;
  MenuBackdrop backdrop_;
  const std::int32_t* owner_ = nullptr;
  int heldDir_ = 0, repeatCount_ = 0, repeatStage_ = 0;  // frames, stage 0..2
  bool circle_ = false, cross_ = false, start_ = false;
};
