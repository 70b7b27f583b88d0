// The pause window opened with Start during play: a menu page (leave the game, back to the game)
// and a confirmation page for leaving, driven by the pad.
#pragma once

#include <memory>

#include "table/engine/draw/drawable.h"
#include "table/engine/text/labels.h"
#include "table/mahjong/game/dialog_base.h"

class FontFace;
class Package;
class Pad;

// What the pause window asks of the scene that opened it.
class PauseHost {
 public:
  static constexpr int kSeCursor = 3, kSeDecide = 4, kSeCancel = 5;  // sound effect numbers
  virtual ~PauseHost() = default;
  virtual void PlaySE(int effect) = 0;
  // Ends the game and goes back to the title.
  virtual void Leave() = 0;
};

class dlgPause : public dialog_base {
 public:
  enum Page { kIdle = 0, kMenu = 1, kConfirm = 2, kClosed = 4 };

  explicit dlgPause(PauseHost& host) : dialog_base({63, 77, 214, 118}), host_(host) {}

  void Load(const Package& package, const FontFace& face);
  // The owner opens the window on the menu page and closes it once the page is kClosed.
  void Open();
  virtual void Update(const Pad& pad);
  virtual void Draw();

  int page = kIdle;
  int menuCursor = 0;     // 0 leave the game, 1 back to the game
  int confirmCursor = 0;  // 0 yes, 1 no

 private:
  enum Key { kNoKey, kDecideKey, kCancelKey };
  // The page's keys of one frame: Up or Down toggles the cursor; Circle and Cross are returned.
  // At most one acts, with its sound.
  Key ReadKeys(const Pad& pad, int& cursor);

  PauseHost& host_;
  std::unique_ptr<fontTexture> menuText_, confirmText_;
  TextureSprite buttons_;
};

// The question at the end of a single-play game, whether to play again with the same seats; its
// choice belongs to the round flow (0 play again, 1 end), the window only shows it.
class dlgReturnTitle : public dialog_base {
 public:
  dlgReturnTitle() : dialog_base({63, 77, 214, 118}) {}

  void Load(const Package& package, const FontFace& face);
  virtual void Draw(int choice);

 private:
  std::unique_ptr<fontTexture> question_;
  TextureSprite buttons_;
};
