// The configuration scene frame of daifugo and reversi: the scene's state machine with its fades,
// the chain of pages by play mode (pages are bits: 1 own character, 2 opponents, 4 rules or
// options, 8 confirmation, 16 the lobby; 0 the play-mode page), the play-mode and own-character
// pages, the page frame drawing, the animated character icons, and the operations the lobby calls.
// Each game derives its own scene and supplies its pages 2, 4 and 8.
#pragma once

#include <cstdint>
#include <memory>

#include "table/engine/app/table_scene.h"
#include "table/engine/draw/fade.h"
#include "table/engine/draw/rect_sprite.h"
#include "table/engine/scenes/card_title.h"
#include "table/engine/scenes/scene_text.h"
#include "table/engine/system/pad.h"

class App;

// An animated 40 x 40 character icon: a coloured square behind one cell of the character's
// picture (column = mood, row by frame). Pictures are shared by every icon of one picture name.
class DaifugoCharacter {
 public:
  static constexpr int kCharacters = 8;

  // Releases what the holder held and makes a new icon (frame 0, mood 0). A colour of -1 gives a
  // white square. `picture` names the package member of the character's picture.
  static void Set(std::unique_ptr<DaifugoCharacter>& holder, App* app, int character, uint32_t colour,
                  const char* picture);
  // Mood m % 4 (sign of m); a negative remainder is ignored. Restarts at frame 0.
  void SetMood(int m);
  void Animate();
  int GetCharacter() const { return character_; }
  int GetMood() const { return mood_; }
  int GetFrame() const { return frame_; }
  void Draw(int x, int y);
  // Drawn on a square of another colour (the lobby's seat colours).
  void DrawOn(int x, int y, uint32_t colour);

 private:
  std::shared_ptr<TextureSprite> picture_;
  RectSprite square_;
  int character_ = 0;
  int frame_ = 0;   // 0..3
  int mood_ = 0;    // 0..3
  uint32_t colour_ = 0xFFFFFFFF;
  int duration_ = 0;
  int elapsed_ = 0;
};
// Nothing for an empty holder.
void DrawCharacterIcon(const std::unique_ptr<DaifugoCharacter>& holder, int x, int y);

// The lobby as the configuration scene drives it (built by the network game's lobby).
class ConfigLobby {
 public:
  virtual ~ConfigLobby() = default;
  // Hosting (play mode 2) or joining (play mode 3).
  virtual void Setup(int playMode) = 0;
  // One frame, its drawing included; it sets the scene's page or state when it ends.
  virtual void Update() = 0;
};

// What differs between the games built on the frame.
struct ConfigLook {
  SceneEffects effects;
  const char* names;       // "あなた" and the eight characters' names, one a line
  const char* footer;      // the page footers and the game's further lines
  const char* pictures[DaifugoCharacter::kCharacters];  // character picture members
};

class ConfigScene : public TableScene {
 public:
  enum Page { kModePage = 0, kCharacterPage = 1, kOpponentPage = 2, kRulesPage = 4, kConfirmPage = 8, kLobbyPage = 16 };
  static constexpr int kFadeFrames = 60;
  static constexpr float kMusicFadeSeconds = 0.8f;
  // Colours (ABGR).
  static constexpr uint32_t kDark = 0xFF9A4D3A, kPanel = 0xFFDCB862, kCursor = 0xFF4482FF, kCurrentSlot = 0xFF50E9FF,
                            kGrey = 0xFFC0C0C0, kBlack = 0xFF000000, kGreyedArrow = 0x40FFFFFF, kWhite = 0xFFFFFFFF;
  static constexpr uint32_t kPlayerColour = 0xFFA95797;
  static constexpr uint32_t kOpponentColours[3] = {0xFFDC9134, 0xFF873EEA, 0xFF13A443};

  // The pages of a play mode (0 quick, 1 custom, 2 hosting, 3 joining): 9, 15, 29, 17.
  static int PageMask(int playMode);
  // The page after `page` in the mask (-1: none, the game starts) and the page before it (the
  // play-mode page when none): four tries upwards from page 0 as 1, three downwards.
  static int NextPageOf(int page, int mask);
  static int PreviousPageOf(int page, int mask);

  // mode: 0 against the computer, 1 network.
  ConfigScene(App* app, int mode, const ConfigLook& look);
  ~ConfigScene() override;
  void Update() override;

  // Operations the lobby calls.
  App* GetOwner() { return app_; }
  Pad& GetPad() { return pad_; }
  TextureSprite& GetPicture1() { return picture1_; }
  TextureSprite& GetPicture2() { return picture2_; }
  SceneText& GetTexts() { return *footer_; }
  DaifugoCharacter* GetCharacterIcon(int i) { return icons_[i].get(); }
  void SetPage(int page) { page_ = page; }
  void SetState(int state) { state_ = state; }
  void SetLobby(std::unique_ptr<ConfigLobby> lobby) { lobby_ = std::move(lobby); }
  void DrawTiledBackground();

  int GetState() const { return state_; }
  int GetPage() const { return page_; }
  int GetPlayMode() const { return playMode_; }
  int GetMode() const { return mode_; }
  bool IsCancelled() const { return cancelled_; }
  int GetCharacterCursor() const { return characterCursor_; }
  int GetMenuCursor() const { return menuCursor_; }

 protected:
  // The game's part of entering a page (after the frame's own resets).
  virtual void OnEnterPage(int page) = 0;
  // Input and drawing of the game's pages 2, 4 and 8.
  virtual void RunGamePage() = 0;
  virtual void DrawGamePage() = 0;
  // The player's character chosen on page 1.
  virtual void SetPlayerCharacter(int character) = 0;
  // Effects of the look.
  void PlayEffect(int request);
  void NextPage();
  void PreviousPage();
  // The game pages' way out: CIRCLE on to the next page, CROSS back to the one before.
  void LeaveButtons();
  // The seat icon i (0 the player) as character c (-1 empties it) in the seat's colour, mood 1.
  void SetSeatIcon(int seat, int character);
  // "難易度" and level + 1 stars (footer lines 6 and 7) centred in 392 pixels from x.
  void DrawDifficulty(int level, int x, int y);
  // The eight character cells with their icons at y 100, the cursor's frames and its name.
  void DrawSelectionRow(int cursor);
  // The nested cursor frames around a 45 x 45 cell at (x, y).
  void DrawCellCursor(int x, int y);

  App* app_;
  const ConfigLook& look_;
  Pad pad_;
  TextureSprite picture1_, picture2_;
  RectSprite box_;
  Fade fade_;
  FontFace face_;
  std::unique_ptr<SceneText> names_, footer_, digits_;
  std::unique_ptr<DaifugoCharacter> icons_[DaifugoCharacter::kCharacters];
  std::unique_ptr<DaifugoCharacter> seats_[4];
  std::unique_ptr<ConfigLobby> lobby_;
  int mode_;
  int playMode_ = 0;
  int page_ = kModePage;
  int state_ = 0;
  bool cancelled_ = false;
  int menuCursor_ = 0;       // 0..2
  int characterCursor_ = 0;  // 0..7

 private:
  void EnterPage(int page);
  void RunPage();
  void DrawPage();
  void DrawFrame();
  void DrawModePage();
  void DrawCharacterPage();
  void ModeInput();
  void CharacterInput();
  // The application state after the closing frame: back to the title, or a game.
  int LeaveState() const;
};
