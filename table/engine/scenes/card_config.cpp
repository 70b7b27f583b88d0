// The daifugo and reversi configuration scene frame and the character icons.
#include "table/engine/scenes/card_config.h"

#include <map>
#include <string>

#include "table/engine/app/app.h"
#include "table/engine/draw/charactor.h"
#include "table/engine/scenes/scene_frames.h"

namespace {

// Runs the configuration scene from fade-in to fade-out and draws its animated character icons.
// Update moves state_ through opening, fade-in (2), input (4), fade-out (6, 7) and closing (8),
// with 5 handing the frame to the lobby. In state 4 RunPage gives input to the page in page_, and
// the page order comes from the bit mask of playMode_, which the mode page sets. The derived game
// scene supplies its own pages through OnEnterPage, RunGamePage and DrawGamePage. Icons with the
// same picture name share one loaded picture.
constexpr int kCellRows[4] = {0, 1, 0, 2};  // picture row of each animation frame

// The shared character pictures by member name, alive while an icon uses them.
std::map<std::string, std::weak_ptr<TextureSprite>>& Pictures() {
  // The map holds weak pointers, so a picture is freed with its last icon. The expired entry stays
  // and is filled again on the next load.
  static std::map<std::string, std::weak_ptr<TextureSprite>> pictures;
  return pictures;
}

}  // namespace

void DaifugoCharacter::Set(std::unique_ptr<DaifugoCharacter>& holder, App* app, int character, uint32_t colour,
                           const char* picture) {
  // The old icon goes first, so its picture can be freed before another is loaded. If this was the
  // picture's last user and the same name is wanted again, it is read from the package again.
  holder.reset();
  auto icon = std::make_unique<DaifugoCharacter>();
  std::weak_ptr<TextureSprite>& shared = Pictures()[picture];
  icon->picture_ = shared.lock();
  if (!icon->picture_) {
    icon->picture_ = std::make_shared<TextureSprite>();
    icon->picture_->Load(app->GetPackage(), picture);
    shared = icon->picture_;
  }
  icon->character_ = character;
  icon->colour_ = colour;
  icon->duration_ = TCharactor::kDurations[character][0][0];
  holder = std::move(icon);
}

void DaifugoCharacter::SetMood(int m) {
  // The remainder takes the sign of m: 6 gives mood 2, -5 gives -1 and is ignored, but -4 gives 0
  // and is accepted.
  const int mood = m % 4;
  if (mood < 0) return;
  mood_ = mood;
  frame_ = 0;
  elapsed_ = 0;
  duration_ = TCharactor::kDurations[character_][mood_][0];
}

// Each call counts 16 and advances one frame at most. The excess is carried over to keep the
// average pace: with a duration of 100 the seventh call reaches 112, and the next frame starts at
// 12.
void DaifugoCharacter::Animate() {
  elapsed_ += 16;
  if (elapsed_ <= duration_) return;
  elapsed_ -= duration_;
  frame_ = (frame_ + 1) % 4;
  duration_ = TCharactor::kDurations[character_][mood_][frame_];
}

void DaifugoCharacter::Draw(int x, int y) { DrawOn(x, y, colour_); }

void DaifugoCharacter::DrawOn(int x, int y, uint32_t colour) {
  square_.SetColor(colour);
  square_.FillRect(x, y, 40, 40);
  picture_->SetColor(0xFFFFFFFF);
  // The column is the mood and the row comes from the frame, so mood 1 in frame 3 is cut from (40,
  // 80).
  picture_->DrawSprite(x, y, 40, 40, 40 * mood_, 40 * kCellRows[frame_]);
}

void DrawCharacterIcon(const std::unique_ptr<DaifugoCharacter>& holder, int x, int y) {
  if (holder) holder->Draw(x, y);
}

// An unknown play mode gives an empty mask, for which NextPageOf finds no page and NextPage ends
// the scene.
int ConfigScene::PageMask(int playMode) {
  static constexpr int kMasks[4] = {kCharacterPage | kConfirmPage,
                                    kCharacterPage | kOpponentPage | kRulesPage | kConfirmPage,
                                    kCharacterPage | kRulesPage | kConfirmPage | kLobbyPage,
                                    kCharacterPage | kLobbyPage};
  return playMode >= 0 && playMode < 4 ? kMasks[playMode] : 0;
}

// `look` is kept by reference, so it must outlive the scene. The eight icons made here also keep
// their pictures loaded, so a seat icon with the same picture needs no package read.
ConfigScene::ConfigScene(App* app, int mode, const ConfigLook& look)
    : app_(app), look_(look), pad_(0, 0), face_(0), mode_(mode) {
  for (int b : {Pad::kUp, Pad::kDown, Pad::kLeft, Pad::kRight}) {
    pad_[b].SetRepeatDelay(30);
    pad_[b].SetRepeatInterval(6);
  }
  picture1_.Load(app->GetPackage(), "img/Config1.gim");
  picture2_.Load(app->GetPackage(), "img/Config2.gim");
  app->GetSoundPlayer(0)->LoadBank(app->GetPackage(), "sound/Config.tnd");
  names_ = std::make_unique<SceneText>(face_, look.names, 22);
  footer_ = std::make_unique<SceneText>(face_, look.footer, 22);
  digits_ = std::make_unique<SceneText>(face_, "０\r１\r２\r３\r４\r５\r６\r７\r８\r９\r／", 24);
  for (int c = 0; c < DaifugoCharacter::kCharacters; ++c)
    DaifugoCharacter::Set(icons_[c], app, c, 0xFFFFFFFF, look.pictures[c]);
}

ConfigScene::~ConfigScene() = default;

void ConfigScene::PlayEffect(int request) { app_->GetSoundPlayer(1)->Play(request, 0); }

void ConfigScene::Update() {
  SoundManager* sound = app_->GetSoundManager();
  // These resets must come before RunOpeningFrame, which is given state_ to change.
  if (state_ == 0) {
    menuCursor_ = characterCursor_ = 0;
    page_ = kModePage;
  }
  if (RunOpeningFrame(&state_, &fade_)) return;
  // The lobby draws a whole frame itself, so this returns before BeginFrame; the sound still has
  // to be updated here.
  if (state_ == 5) {
    if (lobby_) lobby_->Update();
    sound->Update();
    return;
  }
  if (state_ == 8) {
    RunClosingFrame(app_, LeaveState());
    return;
  }
  App::BeginFrame(false);
  switch (state_) {
    case 2:
      DrawPage();
      if (!fade_.Step(1)) {
        app_->GetSoundPlayer(0)->Play(0, 0);
        // Reads the pad without acting on it, so that input from the fade is not left for the
        // first RunPage.
        pad_.Read();
        state_ = 4;
      }
      break;
    case 4:
      RunPage();
      // RunPage may have changed the state. On entering the lobby it is 5 and no page is drawn, as
      // the lobby takes over with the next Update.
      if (state_ == 4 || state_ == 6) DrawPage();
      break;
    case 6:
      DrawPage();
      fade_.Start(kFadeFrames);
      // The music fades in 0.8 seconds, so it is silent before the 60-frame picture fade ends,
      // about a second at 60 Hz.
      app_->GetSoundPlayer(0)->Fade(0, kMusicFadeSeconds);
      state_ = 7;
      break;
    case 7:
      DrawPage();
      if (!fade_.Step(0)) state_ = 8;
      break;
  }
  App::EndFrame();
  App::WaitVblankAndSwap();
  sound->Update();
}

// Cancelling wins over the mode, since either mode can be left from the menu's last entry.
int ConfigScene::LeaveState() const {
  if (cancelled_) return App::kConfigCancelled;
  return mode_ == 0 ? App::kStartSingle : App::kStartNetwork;
}

void ConfigScene::RunPage() {
  pad_.Read();
  switch (page_) {
    case kModePage: ModeInput(); break;
    case kCharacterPage: CharacterInput(); break;
    default: RunGamePage(); break;
  }
  // This tests the page after input, so a page just entered already animates. The icons stand
  // still on the other pages.
  if (page_ == kCharacterPage || page_ == kOpponentPage || page_ == kConfirmPage) {
    for (auto& icon : icons_) icon->Animate();
    for (auto& seat : seats_)
      if (seat) seat->Animate();
  }
}

// Page 0 has no bit to shift, so it starts at 1. In mask 9, page 1 tries 2 and 4 and stops at 8;
// from 8 the tries 16 to 128 all miss and the result is -1. The fourth try is what lets page 1
// reach the lobby at 16 in mask 17.
int ConfigScene::NextPageOf(int page, int mask) {
  int bit = page;
  for (int tries = 0; tries < 4; ++tries) {
    bit = bit ? bit << 1 : 1;
    if (mask & bit) return bit;
  }
  return -1;
}

// In mask 9, page 8 tries 4 and 2 and stops at 1. From page 1 the bit becomes 0, matches nothing,
// and the play-mode page is returned.
int ConfigScene::PreviousPageOf(int page, int mask) {
  int bit = page;
  for (int tries = 0; tries < 3; ++tries) {
    bit >>= 1;
    if (mask & bit) return bit;
  }
  return kModePage;
}

void ConfigScene::NextPage() {
  const int next = NextPageOf(page_, PageMask(playMode_));
  if (next < 0) state_ = 6;
  else EnterPage(next);
}

// Going back sets only the page: EnterPage is not run, so cursors and the game's choices stay as
// they were.
void ConfigScene::PreviousPage() { page_ = PreviousPageOf(page_, PageMask(playMode_)); }

void ConfigScene::LeaveButtons() {
  if (pad_[Pad::kCircle].IsPressed()) {
    PlayEffect(look_.effects.decide);
    NextPage();
  } else if (pad_[Pad::kCross].IsPressed()) {
    PlayEffect(look_.effects.back);
    PreviousPage();
  }
}

// page_ and the cursor are set before OnEnterPage, so the game's part sees the new page and can
// override the reset.
void ConfigScene::EnterPage(int page) {
  page_ = page;
  if (page == kCharacterPage) characterCursor_ = 0;
  OnEnterPage(page);
  if (page == kLobbyPage) {
    if (lobby_) {
      // The lobby is set up before state 5 lets Update call it.
      lobby_->Setup(playMode_);
      state_ = 5;
    } else {
      // No lobby is built into this module yet: the player stays on the page before it.
      PreviousPage();
    }
  }
}

// Seat 0 has the player's colour and seats 1 to 3 use opponent colours 0 to 2. The mood is set
// last because a new icon starts in mood 0.
void ConfigScene::SetSeatIcon(int seat, int character) {
  if (character < 0) {
    seats_[seat].reset();
    return;
  }
  DaifugoCharacter::Set(seats_[seat], app_, character, seat == 0 ? kPlayerColour : kOpponentColours[seat - 1],
                        look_.pictures[character]);
  seats_[seat]->SetMood(1);
}

void ConfigScene::ModeInput() {
  if (pad_[Pad::kUp].IsPressed()) {
    // Adding 2 steps back by one without a negative remainder: 0 goes to 2.
    menuCursor_ = (menuCursor_ + 2) % 3;
    PlayEffect(look_.effects.cursor);
  } else if (pad_[Pad::kDown].IsPressed()) {
    menuCursor_ = (menuCursor_ + 1) % 3;
    PlayEffect(look_.effects.cursor);
  } else if (pad_[Pad::kCircle].IsPressed()) {
    PlayEffect(look_.effects.decide);
    // Entry 2 leaves the scene, so only 0 and 1 reach the play mode below.
    if (menuCursor_ == 2) {
      cancelled_ = true;
      state_ = 6;
      return;
    }
    // Against the computer the entries give modes 0 and 1; on the network they give 2 (hosting)
    // and 3 (joining).
    playMode_ = menuCursor_ + 2 * mode_;
    NextPage();
  }
}

// One action is taken per frame, and a direction wins over the buttons. Adding 7 steps left with
// wrap-around, from 0 to 7.
void ConfigScene::CharacterInput() {
  if (pad_[Pad::kLeft].IsPressed() || pad_[Pad::kLeft].IsRepeat()) {
    characterCursor_ = (characterCursor_ + 7) % 8;
    PlayEffect(look_.effects.cursor);
  } else if (pad_[Pad::kRight].IsPressed() || pad_[Pad::kRight].IsRepeat()) {
    characterCursor_ = (characterCursor_ + 1) % 8;
    PlayEffect(look_.effects.cursor);
  } else if (pad_[Pad::kCircle].IsPressed()) {
    PlayEffect(look_.effects.decide);
    // The choice and the seat icon are stored before NextPage, so the game's OnEnterPage can
    // already use them.
    SetPlayerCharacter(characterCursor_);
    SetSeatIcon(0, characterCursor_);
    NextPage();
  } else if (pad_[Pad::kCross].IsPressed()) {
    PlayEffect(look_.effects.back);
    page_ = kModePage;
  }
}

// Twelve columns and seven rows of 42 pixels cover 504 x 294, enough for the 480 x 272 screen.
void ConfigScene::DrawTiledBackground() {
  picture1_.SetColor(kWhite);
  for (int row = 0; row < 7; ++row)
    for (int column = 0; column < 12; ++column) picture1_.DrawSprite(42 * column, 42 * row, 42, 42, 0, 0);
}

void ConfigScene::DrawPage() {
  DrawTiledBackground();
  if (page_ == kLobbyPage) return;
  if (page_ != kModePage) DrawFrame();
  switch (page_) {
    case kModePage: DrawModePage(); break;
    case kCharacterPage: DrawCharacterPage(); break;
    default: DrawGamePage(); break;
  }
}

// Draws the border, the tabs of the pages in the mask, the footer and the panel. Tabs are 103
// pixels apart and close up over missing pages: mask 15 puts them at 77, 180, 283 and 386, the
// last ending at the panel's right edge, 469, while mask 9 puts confirmation at 180. The lobby has
// no tab.
void ConfigScene::DrawFrame() {
  picture1_.SetColor(kWhite);
  picture1_.DrawSprite(0, 6, 70, 64, 0, 45);
  picture1_.DrawSprite(0, 174, 70, 64, 0, 113);
  for (int i = 0; i <= 10; ++i) picture1_.DrawSprite(47, 67 + 10 * i, 6, 10, 47, 104);
  for (int i = 0; i <= 40; ++i) {
    picture1_.DrawSprite(70 + 10 * i, 6, 10, 6, 69, 45);
    picture1_.DrawSprite(70 + 10 * i, 232, 10, 6, 69, 45);
  }
  const int mask = PageMask(playMode_);
  // The open page's tab is cut from column 172 of the picture, the others from column 88.
  auto tab = [&](int x, int page, int row) { picture1_.DrawSprite(x, 20, 83, 23, page == page_ ? 172 : 88, row); };
  tab(77, kCharacterPage, 0);
  int x = 77;
  if (mask & kOpponentPage) {
    picture1_.DrawSprite(164, 21, 12, 23, 47, 178);
    x = 180;
    tab(x, kOpponentPage, 24);
  }
  const int rows[2] = {48, 72};
  const int pages[2] = {kRulesPage, kConfirmPage};
  for (int i = 0; i < 2; ++i) {
    if (!(mask & pages[i])) continue;
    x += 103;
    picture1_.DrawSprite(x - 16, 21, 12, 23, 47, 178);
    tab(x, pages[i], rows[i]);
  }
  box_.SetColor(kDark);
  box_.FillRect(0, 244, 480, 28);
  const int footerLine = page_ == kCharacterPage ? 0 : page_ == kOpponentPage ? 1 : page_ == kRulesPage ? 2 : 3;
  if (page_ == kConfirmPage) {
    const int second = mode_ == 0 ? 4 : 5;
    const int w = footer_->Width(3, 80) + footer_->Width(second, 80);
    const int left = (480 - w) / 2;
    footer_->Draw(3, left, 251, 0, 0, 80, 16, kWhite);
    footer_->Draw(second, left + footer_->Width(3, 80), 251, 0, 0, 80, 16, kWhite);
  } else {
    footer_->Draw(footerLine, 0, 251, 480, 0, 80, 16, kWhite);
  }
  box_.SetColor(kPanel);
  box_.FillRect(77, 52, 392, 172);
  box_.SetColor(kDark);
  box_.DrawFrame(77, 52, 392, 172, 1);
  box_.DrawFrame(79, 54, 388, 168, 1);
}

void ConfigScene::DrawModePage() {
  picture2_.SetColor(kWhite);
  if (mode_ == 0) picture2_.DrawSprite(124, 69, 232, 134, 0, 0);
  else picture2_.DrawSprite(117, 69, 246, 134, 233, 0);
  // The highlight moves 30 pixels per entry on screen but 26 in the picture, where the network
  // menu has its own column at 233.
  picture2_.DrawSprite(145, 106 + 30 * menuCursor_, 189, 25, mode_ == 0 ? 0 : 233, 135 + 26 * menuCursor_);
}

void ConfigScene::DrawCellCursor(int x, int y) {
  box_.SetColor(kCursor);
  // Each frame starts one pixel further in and is two smaller, 44, 42 and 40, which makes one
  // thick border.
  for (int i = 0; i < 3; ++i) box_.DrawFrame(x + i, y + i, 44 - 2 * i, 44 - 2 * i, 1);
}

void ConfigScene::DrawCharacterPage() { DrawSelectionRow(characterCursor_); }

void ConfigScene::DrawSelectionRow(int cursor) {
  picture1_.SetColor(kWhite);
  for (int i = 0; i < 8; ++i) {
    picture1_.DrawSprite(87 + 47 * i, 100, 45, 45, 0, 178);
    icons_[i]->Draw(89 + 47 * i, 102);
  }
  DrawCellCursor(87 + 47 * cursor, 100);
  names_->Draw(cursor + 1, 77, 152, 392, 0, 100, 0, kBlack);
}

// Levels above 7 show as 7, that is eight stars; a negative level draws the label alone. With a
// label 60 wide, level 2 takes 60 + 12 + 36 = 108 pixels, so it starts 142 from x and the stars 72
// further on.
void ConfigScene::DrawDifficulty(int level, int x, int y) {
  if (level > 7) level = 7;
  const int label = footer_->Width(6, 70);
  const int width = label + 12 + 12 * (level + 1);
  int at = x + (392 - width) / 2;
  footer_->Draw(6, at, y, 0, 0, 70, 0, kBlack);
  at += label + 12;
  const int starHeight = footer_->GetLine(7).height * 70 / 100;
  const LineRect star = footer_->GetLine(7);
  for (int i = 0; i <= level; ++i) {
    // The star is cut straight from the rendered footer text by its line rectangle, so it can be
    // repeated every 12 pixels.
    footer_->Sprite().SetColor(kBlack);
    footer_->Sprite().Draw(at + 12 * i, y, 12, starHeight, star.x, star.y, star.width, star.height);
  }
}
