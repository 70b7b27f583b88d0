/*
 * Runs the configuration scene as a page walk inside a small state machine: state_ goes from 0
 * through fade-in, input and fade-out to Leave, while page_ says which page takes the pad and is
 * drawn. The chosen mode picks a mask from kMasks, and NextPage and PreviousPage step through the
 * bits set in it. Choices collect in members such as playerChoice_ and values_, and ConfirmInput
 * stores them in the application's RuleOptions. In network play the lobby is the last page; it
 * works through the scene's LobbyConfig methods and shares its pad, sprites and rule values.
 */
#include "table/koikoi/front/koikoi_config.h"

#include <algorithm>
#include <cstring>

#include "table/engine/app/koikoi_app.h"
#include "table/koikoi/game/koikoi_texts.h"

namespace {

constexpr uint32_t kPanelBrown = 0xFF9A4D3A, kPanelSand = 0xFFDCB862, kCursorBlue = 0xFF4482FF, kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000, kDisabled = 0xFFAAAAAA, kFaint = 0x40FFFFFF;
constexpr int kVisibleRows = 5;

}  // namespace

// mode must be 0 for single play or 1 for network play, since modeIndex_ is built from it and
// indexes the four entries of kMasks. In single play lobby_ stays null; the masks 0x52 and 0x5E
// lack the lobby bit 0x20, so the page walk never reaches it.
KoikoiConfig::KoikoiConfig(App* app, int mode) : app_(app), pad_(app->GetPad()), font_(0), mode_(mode) {
  fade_.Start(kFadeFrames);
  if (mode_) lobby_ = std::make_unique<tg_Matching>(this);
}

KoikoiConfig::~KoikoiConfig() = default;

void KoikoiConfig::Load() {
  frameSprite_.Load(app_->GetPackage(), "private/image/config1.gim");
  modeSprite_.Load(app_->GetPackage(), "private/image/config2.gim");
  for (int i = 0; i < 8; ++i) portraits_[i].Setup(app_->GetPackage(), i, kWhite);
  if (SoundManager* sound = app_->GetSoundManager())
    sound->GetPlayer(0)->LoadBank(app_->GetPackage(), "private/sound/bgm02.tnd");
  Setup();
}

void KoikoiConfig::Setup() {
  page_ = kModePage;
  std::copy(std::begin(RuleOptions::kDefaults), std::end(RuleOptions::kDefaults), values_);
  savedAmeNagare_ = RuleOptions::kDefaults[kRainWashesRow];
  pad_.Clear();
  // These settings go to the application's own pad, which pad_ refers to. Moved consults the
  // repeats for callers that ask for them, so left and right on the rules page still need a fresh
  // press.
  for (int b : {Pad::kUp, Pad::kDown, Pad::kLeft, Pad::kRight}) {
    pad_[b].SetRepeatDelay(kRepeatDelay);
    pad_[b].SetRepeatInterval(kRepeatInterval);
  }
  pad_.Read();
  // The options are loaded, changed in two fields and stored again, so the other fields keep their
  // values. -1 stands for no character chosen.
  RuleOptions options = RuleOptions::Load(*app_);
  options.playerChara = options.enemyChara = -1;
  options.Store(*app_);
  texts_ = std::make_unique<OptionTextSet>(font_);
  texts_->RefreshTexts();
  for (int i = 0; i < 8; ++i) {
    nameLabels_[i].SetText(font_, koikoi_texts::kNames[i], 24);
    nameLabels_[i].SetAlign(0);
    nameLabels_[i].SetPercent(70);
    levelLabels_[i].SetText(font_, koikoi_texts::kLevels[i], 24);
    levelLabels_[i].SetAlign(1);
    levelLabels_[i].SetPercent(70);
    levelLabels_[i].SetBox({77, 174, 392, 20});
  }
}

// ---- The page walk ---------------------------------------------------------------------------

void KoikoiConfig::NextPage() {
  // Looks for the next higher page bit in the mode's mask. With 0x52 (64 + 16 + 2) the walk goes
  // from the mode page to 2, the player page, then passes over 4 and 8 to 16, the confirmation
  // page. Finding no further bit below 64 means the last page is done, and the scene fades out.
  const int mask = kMasks[modeIndex_];
  for (int p = page_ << 1; p < kPageEnd; p <<= 1) {
    if (mask & p) {
      page_ = p;
      EnterPage();
      return;
    }
  }
  StartFadeOut();
}

void KoikoiConfig::PreviousPage() {
  // The mirror of NextPage. The loop stops at the player page because the mode page's bit is in
  // none of the masks; the mode page is the fallback instead. modeCursor_ is left alone, so the
  // cursor still stands on the mode chosen before.
  const int mask = kMasks[modeIndex_];
  for (int p = page_ >> 1; p >= kPlayerPage; p >>= 1) {
    if (mask & p) {
      page_ = p;
      EnterPage();
      return;
    }
  }
  page_ = kModePage;
}

// Runs on arrival from either direction. Going back to the player page puts both character cursors
// at 0, and going back to the rules page returns to its first row, while playerChoice_ and values_
// survive.
void KoikoiConfig::EnterPage() {
  switch (page_) {
    case kPlayerPage:
      // Mode 0 has no opponent page, so the opponent that the confirmation page draws is set up
      // here.
      if (modeIndex_ == 0) {
        chosen_[1].Setup(app_->GetPackage(), RuleOptions::kQuickOpponent, kOpponentColour);
        chosen_[1].SetDirection(1);
        enemyChoice_ = RuleOptions::kQuickOpponent;
      }
      playerCursor_ = enemyCursor_ = 0;
      break;
    case kRulesPage: ruleRow_ = ruleTop_ = 0; break;
    case kLobbyPage: lobby_->Setup(modeIndex_ == 2 ? 0 : 1); break;
    default: break;
  }
}

// Being part of LobbyConfig, this can be called by the lobby as well as by the page walk. Update
// stays in state 3 until the fade reports its end and then moves on to Leave.
void KoikoiConfig::StartFadeOut() {
  fade_.Start(kFadeFrames);
  if (SoundManager* sound = app_->GetSoundManager()) sound->GetPlayer(0)->Fade(0, 0.96f);
  state_ = 3;
}

void KoikoiConfig::Leave() {
  if (SoundManager* sound = app_->GetSoundManager()) sound->StopAll();
  // Leaving by the exit row returns before the options are touched, so they stay as Setup stored
  // them.
  if (exitRequested_) {
    app_->SetState(App::kConfigCancelled);
    return;
  }
  RuleOptions options = RuleOptions::Load(*app_);
  if (mode_) {
    // The lobby can replace values_ through SetRuleSettings after the confirmation page, and mode
    // 3 has no confirmation page, so the rules are written here in either case.
    for (int row = 0; row < RuleOptions::kRules; ++row) options.Rule(row) = values_[row];
    options.Store(*app_);
    app_->netRuleWord = packedRules_;
    app_->SetState(App::kStartNetwork);
    return;
  }
  options.quickGame = modeIndex_ == 0;
  options.Store(*app_);
  app_->SetState(App::kStartSingle);
}

// ---- Input -----------------------------------------------------------------------------------

bool KoikoiConfig::Moved(int button, bool repeats) {
  return pad_[button].IsPressed() || (repeats && pad_[button].IsRepeat());
}

void KoikoiConfig::Input() {
  pad_.Read();
  switch (page_) {
    case kModePage: ModeInput(); break;
    case kPlayerPage: CharacterInput(playerCursor_, playerChoice_, chosen_[0], kPlayerColour); break;
    case kOpponentPage: CharacterInput(enemyCursor_, enemyChoice_, chosen_[1], kOpponentColour); break;
    case kRulesPage: RulesInput(); break;
    case kConfirmPage: ConfirmInput(); break;
    default: break;
  }
}

void KoikoiConfig::ModeInput() {
  if (pad_[Pad::kUp].IsPressed()) {
    // Adding 2 modulo 3 steps back without going negative: 0 becomes 2, and 2 becomes 1.
    modeCursor_ = (modeCursor_ + 2) % 3;
    app_->PlaySe(kEffectCursor);
  } else if (pad_[Pad::kDown].IsPressed()) {
    modeCursor_ = (modeCursor_ + 1) % 3;
    app_->PlaySe(kEffectCursor);
  } else if (pad_[Pad::kCircle].IsPressed()) {
    app_->PlaySe(kEffectDecide);
    // The exit row must be handled before the index is formed: in network play 2 + 2 * 1 would
    // give 4, past the end of kMasks.
    if (modeCursor_ == 2) {
      exitRequested_ = true;
      StartFadeOut();
      return;
    }
    // Single play gives 0 or 1, network play 2 or 3.
    modeIndex_ = modeCursor_ + 2 * mode_;
    NextPage();
  }
}

// Serves both character pages on the cursor, choice and portrait slot passed in. The cursor wraps
// round the eight characters, 0 + 7 giving 7 on a step left. The choice changes on Circle alone,
// so backing out with Cross leaves an earlier one in place.
void KoikoiConfig::CharacterInput(int& cursor, int& choice, TCharactor& slot, uint32_t colour) {
  if (Moved(Pad::kLeft, true)) {
    cursor = (cursor + 7) % 8;
    app_->PlaySe(kEffectCursor);
  } else if (Moved(Pad::kRight, true)) {
    cursor = (cursor + 1) % 8;
    app_->PlaySe(kEffectCursor);
  } else if (pad_[Pad::kCircle].IsPressed()) {
    slot.Setup(app_->GetPackage(), cursor, colour);
    slot.SetDirection(1);
    choice = cursor;
    app_->PlaySe(kEffectDecide);
    NextPage();
  } else if (pad_[Pad::kCross].IsPressed()) {
    app_->PlaySe(kEffectCancel);
    PreviousPage();
  }
}

void KoikoiConfig::RulesInput() {
  hanamiOff_ = values_[kViewingRow] == 1;
  // The rain-washes row means nothing without the viewing yaku: the cursor steps over it.
  auto step = [&](int by) {
    // With viewing off, a step down from row 3 reaches 4 and goes on to 5, and a step up from 5
    // goes on to 3. The skipped row has a neighbour on both sides, so the second step stays inside
    // the table.
    ruleRow_ += by;
    if (ruleRow_ == kRainWashesRow && hanamiOff_) ruleRow_ += by;
  };
  if (Moved(Pad::kUp, true)) {
    if (ruleRow_ > 0) step(-1);
    app_->PlaySe(kEffectCursor);
  } else if (Moved(Pad::kDown, true)) {
    if (ruleRow_ < RuleOptions::kRules - 1) step(1);
    app_->PlaySe(kEffectCursor);
  } else if (pad_[Pad::kLeft].IsPressed() || pad_[Pad::kRight].IsPressed()) {
    int32_t& value = values_[ruleRow_];
    const bool left = pad_[Pad::kLeft].IsPressed();
    // A value stops at 0 and at kValueCounts - 1 without wrapping, and a press at the end is
    // silent. Up and down play their sound even when the cursor cannot move.
    if (left && value > 0) {
      --value;
      app_->PlaySe(kEffectCursor);
    } else if (!left && value < kValueCounts[ruleRow_] - 1) {
      ++value;
      app_->PlaySe(kEffectCursor);
    }
    hanamiOff_ = values_[kViewingRow] == 1;
    // Switching viewing off saves the rain-washes value, and switching it on puts it back. Circle
    // below forces that row to 1 but leaves the saved value alone: if 0 was saved, Circle writes
    // 1, and coming back to switch viewing on writes 0 again.
    if (ruleRow_ == kViewingRow) {
      if (hanamiOff_) savedAmeNagare_ = values_[kRainWashesRow];
      else values_[kRainWashesRow] = savedAmeNagare_;
    }
  } else if (pad_[Pad::kCircle].IsPressed()) {
    if (hanamiOff_) values_[kRainWashesRow] = 1;
    app_->PlaySe(kEffectDecide);
    NextPage();
  } else if (pad_[Pad::kCross].IsPressed()) {
    app_->PlaySe(kEffectCancel);
    PreviousPage();
  }
}

void KoikoiConfig::ConfirmInput() {
  if (pad_[Pad::kCircle].IsPressed()) {
    RuleOptions options = RuleOptions::Load(*app_);
    const bool quick = modeIndex_ == 0;
    if (modeIndex_ != 3) {
      options.playerChara = playerChoice_;
      // A quick game stores the defaults rather than values_, which may still hold settings edited
      // under mode 1 before the player went back to the mode page.
      for (int row = 0; row < RuleOptions::kRules; ++row)
        options.Rule(row) = quick ? RuleOptions::kDefaults[row] : values_[row];
    }
    if (modeIndex_ <= 1) options.enemyChara = quick ? RuleOptions::kQuickOpponent : enemyChoice_;
    options.Store(*app_);
    app_->PlaySe(kEffectDecide);
    NextPage();
  } else if (pad_[Pad::kCross].IsPressed()) {
    app_->PlaySe(kEffectCancel);
    PreviousPage();
  }
}

// ---- The frame -------------------------------------------------------------------------------

void KoikoiConfig::Update() {
  // State 0 ends one frame without drawing, 1 fades in and then starts the music, 2 takes input, 3
  // fades out and any later state leaves. Input comes before Draw, so a page change shows in the
  // same frame. The lobby branches return early because LobbyFrame decides for itself whether the
  // frame still has to be ended.
  switch (state_) {
    case 0: state_ = 1; break;
    case 1:
      Draw();
      if (!fade_.Step(1)) {
        state_ = 2;
        if (SoundManager* sound = app_->GetSoundManager()) sound->GetPlayer(0)->Play(0, 0);
      }
      break;
    case 2:
      if (page_ == kLobbyPage) return LobbyFrame();
      Input();
      Draw();
      break;
    case 3:
      if (page_ == kLobbyPage) return LobbyFrame();
      Draw();
      if (!fade_.Step(0)) state_ = 4;
      break;
    default: Leave(); break;
  }
  app_->EndFrame();
  app_->SetListOpen(0);
}

// The lobby reads the pad the scene reads and draws over the scene's background; it ends the
// frame itself except while it connects and once the match has started: the scene's fade-out then
// draws over it from the next frame on.
void KoikoiConfig::LobbyFrame() {
  // Taken before the update because it decides who ends this frame. If the lobby moves to kStarted
  // during the call, it has already ended the frame, and ending it here too would do so twice.
  const int before = lobby_->GetState();
  pad_.Read();
  lobby_->Update();
  if (before != tg_Matching::kConnect && before != tg_Matching::kStarted) return;
  if (before == tg_Matching::kStarted && !fade_.Step(0)) state_ = 4;
  app_->EndFrame();
  app_->SetListOpen(0);
}

void KoikoiConfig::Draw() {
  DrawBackground();
  if (page_ == kModePage) {
    DrawModePanel();
    return;
  }
  DrawFrameAndSteps();
  switch (page_) {
    case kPlayerPage: DrawCharacters(false); break;
    case kOpponentPage: DrawCharacters(true); break;
    case kRulesPage: DrawRules(); break;
    case kConfirmPage: DrawConfirm(); break;
    default: break;
  }
}

void KoikoiConfig::DrawBackground() {
  frameSprite_.BindTexture();
  for (int row = 0; row < 7; ++row)
    for (int col = 0; col < 12; ++col) frameSprite_.DrawSprite(42 * col, 42 * row, 42, 42, 0, 0);
}

// ---- What the lobby uses ----------------------------------------------------------------------

void KoikoiConfig::AnimateCharacters() {
  for (TCharactor& portrait : portraits_) portrait.Animate();
}

// The mask keeps the index within the eight portraits, so 9 draws portrait 1. The colour goes
// unused; Load set the portraits up in white.
void KoikoiConfig::DrawCharacter(int character, uint32_t, int x, int y) { portraits_[character & 7].Draw(x, y); }

void KoikoiConfig::DrawRuleName(int rule, int x, int y, int percent, uint32_t colour) {
  texts_->DrawName(rule, x, y, -1, 16, percent, colour, false);
}

void KoikoiConfig::DrawRuleValue(int rule, int value, int x, int y, int percent, uint32_t colour) {
  texts_->DrawValue(rule, value, x, y, -1, 16, percent, colour, false);
}

// Every koi-koi rule applies in every combination the lobby shows: nothing is greyed out.
void KoikoiConfig::DrawRulePlaceholder(int, int, int, uint32_t) {}

void KoikoiConfig::CopyRuleSettings(uint8_t* buffer) {
  namespace ls = lobby_settings;
  // Until a character is chosen, the one under the cursor is sent. The copies go through memcpy
  // because the offsets in a byte buffer need not suit an int32_t; the buffer must have room for 4
  // bytes a rule from kKoikoiOptions on.
  const int32_t character = playerChoice_ < 0 ? playerCursor_ : playerChoice_;
  std::memcpy(buffer + ls::kKoikoiCharacter, &character, 4);
  std::memcpy(buffer + ls::kKoikoiOptions, values_, sizeof values_);
  buffer[ls::kKoikoiPacked] = packedRules_;
}

// The host's packed byte arrives here on a client (its six values unpacked by the lobby); on the
// host the lobby hands back its own packing.
void KoikoiConfig::SetRuleSettings(const uint8_t* block) {
  namespace ls = lobby_settings;
  // This overwrites what the rules page had set. Leave later stores these values and passes the
  // packed byte on as netRuleWord.
  std::memcpy(values_, block + ls::kKoikoiOptions, sizeof values_);
  packedRules_ = block[ls::kKoikoiPacked];
}

void KoikoiConfig::DrawModePanel() {
  // The two panels lie side by side in the sheet, with the lit rows below them 26 pixels apart,
  // laid over the panel at steps of 30. Cursor 2 in single play takes source y 135 + 52 = 187 and
  // lands at y 69 + 37 + 60 = 166.
  const int width = mode_ ? 246 : 232, sourceX = mode_ ? 233 : 0;
  const int x = (480 - width) / 2, y = 69;
  modeSprite_.BindTexture();
  modeSprite_.DrawSprite(x, y, width, 134, sourceX, 0);
  modeSprite_.DrawSprite(x + (mode_ ? 28 : 21), y + 37 + 30 * modeCursor_, 189, 25, sourceX, 135 + 26 * modeCursor_);
}

void KoikoiConfig::DrawFrameAndSteps() {
  frameSprite_.BindTexture();
  frameSprite_.DrawSprite(0, 6, 70, 64, 0, 45);
  frameSprite_.DrawSprite(0, 174, 70, 64, 0, 113);
  for (int i = 0; i < 11; ++i) frameSprite_.DrawSprite(47, 67 + 10 * i, 6, 10, 47, 104);
  for (int i = 0; i < 41; ++i) {
    frameSprite_.DrawSprite(70 + 10 * i, 6, 10, 6, 69, 45);
    frameSprite_.DrawSprite(70 + 10 * i, 232, 10, 6, 69, 45);
  }
  // x moves on only for pages in the mask, so the steps close up where a mode skips one. With 0x7A
  // rules stands at 180 and confirmation at 283; with 0x5E all three fit, the last ending at 469,
  // just inside the panel's right edge at 470.
  const int mask = kMasks[modeIndex_];
  frameSprite_.DrawSprite(77, 20, 83, 23, page_ == kPlayerPage ? 172 : 88, 0);
  int x = 180;
  const int pages[3] = {kOpponentPage, kRulesPage, kConfirmPage};
  for (int i = 0; i < 3; ++i) {
    if (!(mask & pages[i])) continue;
    frameSprite_.DrawSprite(x - 16, 21, 12, 23, 47, 178);
    frameSprite_.DrawSprite(x, 20, 83, 23, page_ == pages[i] ? 172 : 88, 24 * (i + 1));
    x += 103;
  }
  boxes_.SetColor(kPanelBrown);
  boxes_.FillRect(0, 244, 480, 236);
  boxes_.SetColor(kPanelSand);
  boxes_.FillRect(77, 52, 393, 172);
  boxes_.SetColor(kPanelBrown);
  boxes_.DrawFrame(77, 52, 393, 172, 1);
  boxes_.DrawFrame(78, 53, 391, 170, 1);
  boxes_.FillRect(0, 244, 480, 28);
  const int message = page_ == kPlayerPage ? 0 : page_ == kOpponentPage ? 1 : page_ == kRulesPage ? 2 : 3;
  texts_->DrawHelp(message, mode_ != 0);
}

void KoikoiConfig::DrawPortrait(TCharactor& portrait, int frameX, int frameY) {
  frameSprite_.BindTexture();
  frameSprite_.DrawSprite(frameX, frameY, 45, 45, 0, 178);
  portrait.Draw(frameX + 2, frameY + 2);
}

void KoikoiConfig::DrawCharacters(bool opponent) {
  const int cursor = opponent ? enemyCursor_ : playerCursor_;
  for (int i = 0; i < 8; ++i) {
    portraits_[i].Animate();
    DrawPortrait(portraits_[i], 87 + 47 * i, 100);
  }
  frameSprite_.BindTexture();
  frameSprite_.DrawSprite(87 + 47 * cursor, 100, 44, 44, 43, 0);
  boxes_.SetColor(kCursorBlue);
  // Three one-pixel frames, 44, 42 and 40 pixels wide, make a border three pixels thick.
  for (int inset = 0; inset < 3; ++inset)
    boxes_.DrawFrame(87 + 47 * cursor + inset, 100 + inset, 44 - 2 * inset, 44 - 2 * inset, 1);
  // Setup gave the names 70 percent and align 0; the one under the cursor is changed here and
  // keeps the new settings.
  nameLabels_[cursor].SetPercent(100);
  nameLabels_[cursor].SetAlign(1);
  nameLabels_[cursor].SetBox({77, 152, 392, 20});
  nameLabels_[cursor].Draw(kWhite);
  if (opponent) levelLabels_[cursor].Draw(kWhite);
}

void KoikoiConfig::DrawRules() {
  boxes_.SetColor(kPanelBrown);
  boxes_.FillRect(87, 62, 144, 152);
  boxes_.FillRect(241, 62, 219, 152);
  boxes_.SetColor(kWhite);
  for (int i = 0; i < kVisibleRows; ++i) boxes_.FillRect(95, 80 + 24 * i, 128, 20);
  boxes_.FillRect(247, 69, 207, 85);
  boxes_.FillRect(270, 162, 160, 19);
  // Scrolls by the least that keeps the cursor in view: row 5 with the top at 0 moves the top to
  // 1, and going back up to row 0 returns it to 0. This must come before the rows are drawn, since
  // their places depend on ruleTop_.
  if (ruleRow_ - ruleTop_ > kVisibleRows - 1) ruleTop_ = ruleRow_ - (kVisibleRows - 1);
  if (ruleRow_ - ruleTop_ < 0) ruleTop_ = ruleRow_;
  boxes_.SetColor(kCursorBlue);
  boxes_.FillRect(95, 80 + 24 * (ruleRow_ - ruleTop_), 128, 20);
  if (hanamiOff_ && kRainWashesRow - ruleTop_ < kVisibleRows) {
    boxes_.SetColor(kDisabled);
    // 176 is 80 + 24 * 4, the place of the rain-washes row before scrolling.
    boxes_.FillRect(95, 176 - 24 * ruleTop_, 128, 20);
  }
  const int32_t value = values_[ruleRow_];
  const bool possible[4] = {ruleRow_ > 0, ruleRow_ < RuleOptions::kRules - 1, value > 0,
                            value < kValueCounts[ruleRow_] - 1};
  const int places[4][2] = {{149, 61}, {149, 195}, {251, 162}, {430, 162}};
  const int buttons[4] = {Pad::kUp, Pad::kDown, Pad::kLeft, Pad::kRight};
  frameSprite_.BindTexture();
  for (int a = 0; a < 4; ++a) {
    // An arrow lights while its button is held, provided it can still do something. The lit
    // pictures lie 80 pixels to the right: left is taken from x 40, or from 120 when lit.
    const bool lit = possible[a] && pad_[buttons[a]].IsDown();
    frameSprite_.SetColor(possible[a] ? kWhite : kFaint);
    frameSprite_.DrawSprite(places[a][0], places[a][1], 20, 20, (lit ? 80 : 0) + 20 * a, 236);
  }
  // The sheet is shared with the other pages and the lobby, so the faint colour must not stay on
  // it.
  frameSprite_.SetColor(kWhite);
  for (int i = 0; i < kVisibleRows; ++i)
    texts_->DrawName(ruleTop_ + i, 95, 80 + 24 * i, 128, 19, 68, kPanelBrown, true);
  TextSprite& help = texts_->Description(ruleRow_);
  help.SetColor(kBlack);
  // 306 source pixels shrink to 214, about 70 percent, and the height is scaled by the same share
  // to keep the letters in proportion.
  help.DrawSpriteScaled(248, 71, 214, help.GetTextHeight() * 70 / 100, 0, 0, 306, help.GetTextHeight());
  texts_->DrawValue(ruleRow_, value, 270, 162, 160, 19, 68, kPanelBrown, true);
  boxes_.SetColor(kBlack);
  boxes_.FillRect(318, 188, 65, 19);
  texts_->DrawCounter(value + 1, kValueCounts[ruleRow_]);
}

void KoikoiConfig::DrawConfirm() {
  boxes_.SetColor(kPanelBrown);
  boxes_.FillRect(87, 62, 373, 152);
  boxes_.SetColor(kWhite);
  boxes_.FillRect(198, 85, 252, 105);
  for (TCharactor& c : chosen_) c.Animate();
  frameSprite_.BindTexture();
  frameSprite_.DrawSprite(97, 118, 44, 44, 0, 178);
  chosen_[0].Draw(99, 120);
  // Mode 2 has no opponent page, so no opponent is chosen and a picture from the mode sheet fills
  // the slot.
  if (enemyChoice_ < 0) {
    modeSprite_.BindTexture();
    modeSprite_.DrawSprite(140, 117, 44, 44, 0, 213);
  } else {
    frameSprite_.BindTexture();
    frameSprite_.DrawSprite(140, 117, 44, 44, 0, 178);
    chosen_[1].Draw(142, 119);
  }
  for (int row = 0; row < RuleOptions::kRules; ++row) {
    // Shows what ConfirmInput will store, which for a quick game is the defaults whatever values_
    // holds.
    const int value = modeIndex_ == 0 ? RuleOptions::kDefaults[row] : values_[row];
    texts_->DrawName(row, 204, 90 + 16 * row, -1, 16, 60, kBlack, true);
    texts_->DrawValue(row, value, 332, 90 + 16 * row, -1, 16, 60, kPanelBrown, true);
  }
}
