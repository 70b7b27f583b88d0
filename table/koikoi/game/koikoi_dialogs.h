// The koi-koi game's dialogs and the interface through which they answer the scene that owns them.
#pragma once

#include <cstdint>

#include "table/engine/draw/drawable.h"
#include "table/engine/draw/rect_sprite.h"
#include "table/engine/text/labels.h"
#include "table/engine/text/text_sprite.h"
#include "table/koikoi/rules/yaku.h"

class App;
class Pad;
class TFuda;

// Draws the value's characters cut from a rendered digit strip ("０１２３４５６７８９，－＋／"),
// each `width` x `height` pixels, ending at `right`. The strip's cells are measured from its
// rendering: the font decides how far apart its glyphs lie.
void DrawStripNumber(const fontTexture& strip, int value, int right, int y, int width, int height);

// What a dialog calls on the game scene that owns it.
class DialogOwner {
 public:
  virtual ~DialogOwner() = default;
  // The koi-koi question's answer: 0 koi-koi, other values stop.
  virtual void SetAnswer(int answer) = 0;
  // The scene's step: 2 back to play, 4 leave the game.
  virtual void SetStep(int step) = 0;
};

// The pause menu (resume or quit) with its quit question, which starts on "no".
class PauseDialog {
 public:
  enum Mode { kMenu = 1, kConfirm = 2 };
  static constexpr int kEffectCursor = 2, kEffectDecide = 3, kEffectCancel = 4, kEffectClosed = 6;

  PauseDialog(App* app, DialogOwner* owner, const FontFace& font);
  void Load();
  void Reset();
  void Update();
  void Draw();

  int GetMode() const { return mode_; }
  int MenuCursor() const { return menuCursor_; }
  int ConfirmCursor() const { return confirmCursor_; }

 private:
  App* app_;
  DialogOwner* owner_;
  Pad& pad_;
  int mode_ = kMenu;
  TextureSprite picture_;
  RectSprite boxes_;
  fontTexture title_, question_;
  int menuCursor_ = 0;
  int confirmCursor_ = 0;  // 0 yes, 1 no
};

// The dealer draw against the computer: an introduction, the player's pick of three face-down
// cards, the computer's pick (its highlight wandering over the other two), and the result: the
// earlier month deals.
class SelectParentDialog {
 public:
  static constexpr int kIntroFrames = 120, kShowFrames = 60, kResultFrames = 120;  // a timer of t runs t + 1
  static constexpr int kPickMin = 120, kPickSpread = 120, kTurnFrames = 30;          // frames
  static constexpr int kEffectCursor = 2, kEffectDecide = 3;

  SelectParentDialog(App* app, const FontFace& font);
  // The three cards to draw from (three months), face down; the draw starts over.
  void Reset(TFuda* const cards[3]);
  void Update();
  void Draw();

  // Between two consoles the flow moves the picks and the steps: 7 the introduction, 8 the host
  // picks, 9 the guest picks, 10 both cards shown, 11 the result. `host` says this console hosts.
  void UpdateNet(bool host);
  enum NetStep { kNetIntro = 7, kHostPicks = 8, kGuestPicks = 9, kNetReveal = 10, kNetResult = 11 };
  bool PicksOpen() const { return state_ >= kHostPicks; }
  void SetNetStep(int step) { state_ = step; }
  // A console's card (-1 none yet); a fixed pick shows its face.
  void SetPick(bool host, int card) { (host ? hostPick_ : guestPick_) = card; }
  int Pick(bool host) const { return host ? hostPick_ : guestPick_; }
  void Reveal(int card) { cards_[card]->SetFaceDown(false); }
  const TFuda* Card(int index) const { return cards_[index]; }

  bool Done() const { return done_; }
  bool PlayerIsDealer() const { return playerIsDealer_; }
  int State() const { return state_; }
  int Cursor() const { return cursor_; }
  int EnemyPick() const { return enemyPick_; }

  // The computer's thinking time: 120 to 240 frames from a random value of 0 to 0x7FFFFFFF
  // (worked in 64 bits: the product does not fit in 32).
  static int PickFrames(int64_t random);

 private:
  bool TimerExpires() { return timer_ >= 0 && --timer_ < 0; }
  void DrawPanel(int x, int y, int width, int height);
  void DrawNet();

  App* app_;
  Pad& pad_;
  RectSprite boxes_;
  fontTexture texts_[6];
  int state_ = 1;
  int timer_ = kIntroFrames;
  int turnTimer_ = 0;
  int cursor_ = 1;
  int enemyPick_ = 0;
  TFuda* cards_[3] = {};
  bool playerIsDealer_ = false;
  bool done_ = false;
  bool net_ = false, host_ = false;
  int hostPick_ = -1, guestPick_ = -1;
};

// The round panel: the koi-koi question (mode 1), the opponent's koi-koi (2), the round won (3) or
// lost (4) with the yaku held and their mon, and the notices of a hand of three (5) and of the
// rain washing the viewing yaku away (6).
class KoikoiDialog {
 public:
  enum Mode { kAsk = 1, kOpponentCalls = 2, kWon = 3, kLost = 4, kHandThree = 5, kRain = 6 };
  static constexpr int kRowPitch = 17;  // pixels
  static constexpr int kEffectCursor = 2, kEffectDecide = 3, kEffectCancel = 4;
  static const int kMon[YakuMarkers::kCount];  // shown per marker; the count yaku show their own

  KoikoiDialog(App* app, DialogOwner* owner, const FontFace& font);
  void Load();
  void Open(int mode, const YakuMarkers& markers);
  // The question's input; the other modes are closed by the flow.
  void Update();
  void Draw();

  int GetMode() const { return mode_; }
  int Button() const { return button_; }
  // The panel's height for n yaku rows (pixels), 0 for the notices.
  static int PanelHeight(int mode, int rows);
  // The mon a marker shows.
  int MonOf(int marker) const;

 private:
  void DrawPanel(int x, int y, int width, int height);
  // The listed yaku from (x, y), names right-aligned in a box `nameWidth` wide, and their total
  // `totalGap` pixels below the last.
  void DrawRows(int x, int y, int nameWidth, int totalGap);
  void DrawMon(int value, int y);

  App* app_;
  DialogOwner* owner_;
  Pad& pad_;
  int mode_ = kAsk;
  TextureSprite picture_;
  RectSprite boxes_;
  fontTexture names_[YakuMarkers::kCount], question_, opponentCalls_, won_, lost_, digits_, unit_, total_, handThree_, rain_;
  int button_ = 0;
  YakuMarkers markers_;
};

// The four help pages (SELECT): UP and DOWN turn them, stopping at the first and the last; CROSS
// returns to the game.
class HelpDialog {
 public:
  static constexpr int kPages = 4;
  static constexpr int kEffectCursor = 2, kEffectCancel = 4;

  HelpDialog(App* app, DialogOwner* owner) : app_(app), owner_(owner), pad_(nullptr) {}
  void Load();
  void Reset();
  void Update();
  void Draw();

  int Page() const { return page_; }
  bool Done() const { return done_; }

 private:
  App* app_;
  DialogOwner* owner_;
  Pad* pad_;
  TextureSprite pages_[kPages];
  int page_ = 0;
  bool done_ = false;
};

// The rules in force (SQUARE), over rule.gim, until CROSS.
class GameRuleDialog {
 public:
  static constexpr int kEffectCancel = 4;

  GameRuleDialog(App* app, const FontFace& font);
  void Load();
  void Open(const int32_t values[6]);
  void Update();
  void Draw();
  bool Done() const { return done_; }

 private:
  App* app_;
  TextureSprite picture_;
  OptionTextSet texts_;
  int32_t values_[6] = {};
  bool done_ = true;
};

// The match's end: won, lost or drawn, with the rating and, in a quick game, the best rating; in a
// network game also the notice that the other player ended the game.
class GameEndDialog {
 public:
  enum Page { kWon = 0, kLost = 1, kOpponentEnded = 3, kDrawn = 4 };
  static constexpr int kEffectDecide = 3;

  GameEndDialog(App* app, const FontFace& font, bool quickGame);
  // `result`: the human's total minus the opponent's.
  void Open(int result, int32_t score, int32_t bestScore);
  // The picture of the notice's button.
  void Load();
  void SetPage(int page) { page_ = page; }
  void Update();
  void Draw();

  int GetPage() const { return page_; }
  bool Done() const { return done_; }

 private:
  App* app_;
  bool quickGame_;
  fontTexture headings_[3], lines_[3], scoreLabel_, bestLabel_, digits_;  // headings and lines: won, lost, drawn
  fontTexture opponentEnded_, ok_;
  TextureSprite icons_;
  RectSprite boxes_;
  int page_ = kWon;
  int32_t score_ = 0, bestScore_ = 0;
  bool done_ = true;
};
