// The rule settings scene: the wizard's steps, the input of each page and its drawing.
#include "table/mahjong/app/mahjong_config.h"

#include <algorithm>

#include "platform/kernel/log.h"
#include "platform/system/utility.h"
#include "table/engine/draw/frame.h"
#include "table/engine/system/pad.h"
#include "table/mahjong/app/mahjong_app.h"
#include "table/mahjong/app/mahjong_title.h"

namespace {

// Runs the settings wizard over step bits: each course has a mask of its steps, Advance and GoBack
// shift step_ to the next bit in the mask, and EnterStep turns it into page_, which selects input
// and drawing. Update handles input before drawing, so a change shows in the same frame. The
// choices gather in playerCharacter_, opponent_ and option_ until SetNextState hands them to the
// application; in ad-hoc mode the seats come from the lobby instead. On the room page the matching
// object takes over the pad and decides when to leave.
constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kDimmed = 0x40FFFFFF;
// Red is the lowest byte: kCursor has red 0xff, green 0x82 and blue 0x44, an orange.
constexpr uint32_t kPanel = 0xffdcb862, kBorder = 0xff9a4d3a, kCursor = 0xff4482ff;  // ABGR
// Portrait bases of the seats 0-3 (the player first).
constexpr uint32_t kSeatColours[4] = {0xff4482ff, 0xff40b040, 0xffc08040, 0xff8040c0};
// The bar ends at 244 + 28 = 272, the bottom of the screen.
constexpr IRect kBar{0, 244, 480, 28}, kBarText{0, 251, 480, 20};
constexpr IRect kPanelBox{77, 52, 392, 172};
// 12 x 42 = 504 and 7 x 42 = 294, so the cells cover the 480 x 272 screen and run over its right
// and lower edges.
constexpr int kBackgroundCell = 42, kBackgroundColumns = 12, kBackgroundRows = 7;  // pixels, cells
constexpr IRect kTab{77, 20, 83, 23};
// Four tabs, the most a course has, take 4 x 83 + 3 x 12 = 368 pixels and stay within the panel's
// 392.
constexpr int kTabGap = 12;  // pixels between two tabs, with the arrow
// Cells of config2.gim. The last ends at row 293, above the lobby's cells, which start at 300.
constexpr IRect kSingleMenu{0, 0, 232, 134}, kAdhocMenu{0, 134, 246, 134}, kHighlight{0, 268, 189, 25};
constexpr int kMenuFirstEntry = 22, kMenuEntryStep = 30;  // pixels below the panel's top
constexpr int kPortraitX = 89, kPortraitStep = 47, kPortraitY = 102;
constexpr IRect kNameBox{77, 152, 392, 20};
constexpr IRect kSlotTab{77, 52, 98, 22};
constexpr IRect kChosenBox{79, 170, 389, 52};
constexpr IRect kOptionBox{95, 80, 128, 20};
constexpr int kOptionStep = 24;
constexpr IPoint kHelpAt{252, 74};
constexpr int kHelpWidth = 207, kHelpLineStep = 14;
constexpr IRect kValueBox{270, 166, 160, 19}, kPositionBox{318, 188, 65, 19};
constexpr int kInstructionPercent = 80, kOptionPercent = 68, kHelpPercent = 56;
constexpr int kSummaryY = 110, kSummaryStep = 18;

// Cursor keys take repeats too, while circle and cross are tested with IsPressed alone, so a
// repeat moves a cursor but confirms nothing.
bool Held(const PadButton& b) { return b.IsPressed() || b.IsRepeat(); }

}  // namespace

// Indexed by menu entry + 2 * mode: rows 0 and 1 are single play, 2 and 3 ad-hoc. The bit values
// set the order of the steps, not the order in which a row names them.
const int tg_Config::kCourseSteps[4] = {
    kStepCourse | kStepCharacter | kStepConfirm,
    kStepCourse | kStepCharacter | kStepOpponents | kStepRules | kStepConfirm,
    kStepCourse | kStepCharacter | kStepRules | kStepConfirm | kStepRoom,
    kStepCourse | kStepCharacter | kStepRoom,
};

tg_Config::~tg_Config() {
  picture1_.Release();
  picture2_.Release();
}

void tg_Config::Load() {
  picture1_.Load(app_->GetPackage(), "private/image/config1.gim");
  picture2_.Load(app_->GetPackage(), "private/image/config2.gim");
  app_->LoadBGM("private/sound/bgm02.tnd");
  // The font must exist before RenderTexts and the lobby view, which both use it.
  face_ = std::make_unique<FontFace>(0);
  RenderTexts();
  for (int c = 0; c < kCharacters; ++c) portraits_[c].Setup(app_->GetPackage(), c, kPanel);
  lobbyView_ = std::make_unique<MahjongLobbyView>(portraits_, *face_, &picture1_, &picture2_);
  step_ = kStepCourse;
  page_ = menuCursor_ = leaveReason_ = 0;
  // -1 stands for no character chosen; such a value must not index portraits_.
  playerCharacter_ = -1;
  std::fill(opponent_, opponent_ + kOpponents, -1);
  DefaultRuleOptions(option_);
}

// Sets the fixed texts once at load. Pages that show a text elsewhere just give it a new box and
// update its layout. The help and value lists end at their first null pointer.
void tg_Config::RenderTexts() {
  auto render = [this](fontTexture& t, const char* text, int percent, int align, const IRect& box) {
    t.SetText(*face_, text);
    t.SetPercent(percent);
    t.SetAlign(align);
    t.SetBox(box);
    t.UpdateLayout();
  };
  for (int i = 0; i < kInstructionCount; ++i)
    render(instruction_[i], kConfigInstructions[i], kInstructionPercent, fontTexture::kCentre, kBarText);
  for (int c = 0; c < kCharacters; ++c) render(names_[c], kCharacterNames[c], 100, fontTexture::kCentre, kNameBox);
  for (int i = 0; i < kRuleCount; ++i) {
    render(optionNames_[i], kRuleOptions[i].name, kOptionPercent, fontTexture::kCentre, kOptionBox);
    for (int l = 0; l < kHelpLines && kRuleOptions[i].help[l]; ++l)
      render(help_[i][l], kRuleOptions[i].help[l], kHelpPercent, fontTexture::kLeft,
             IRect{kHelpAt.x, kHelpAt.y + kHelpLineStep * l, kHelpWidth, kHelpLineStep});
  }
  for (int l = 0; l < kValueLists; ++l)
    for (int v = 0; v < kMaxValues && kValueTexts[l][v]; ++v)
      render(values_[l][v], kValueTexts[l][v], kOptionPercent, fontTexture::kCentre, kValueBox);
  RenderPosition();
}

// "value／count" of the current row in full-width digits.
void tg_Config::RenderPosition() {
  const RuleOption& o = kRuleOptions[optionRow_];
  // 0x82 0x4F is the full-width zero in Shift-JIS. Value 0 of 3 gives 0x82 0x50 and 0x82 0x52,
  // shown as 1／3 in full-width digits. There is one digit on each side, so an option can have at
  // most nine values.
  const char digit[2] = {'\x82', char(0x4F + 1 + option_[optionRow_])};
  const char count[2] = {'\x82', char(0x4F + o.values)};
  // The lengths are passed because the two arrays have no terminating zero.
  positionText_ = std::string(digit, 2) + "\x81\x5E" + std::string(count, 2);
  position_.SetText(*face_, positionText_.c_str());
  position_.SetPercent(kOptionPercent);
  position_.SetAlign(fontTexture::kCentre);
  position_.SetBox(kPositionBox);
  position_.UpdateLayout();
}

void tg_Config::Begin() { SetMenuRepeat(app_->pad); }
void tg_Config::FadeInDone() { app_->PlayBGM(); }
void tg_Config::OnLeave() { app_->FadeBGM(); }

void tg_Config::Update() {
  Input();
  // Tested after Input, which may have entered the room step in this very frame.
  if (page_ == 5) return RoomFrame();
  Draw();
}

void tg_Config::Input() {
  Pad& pad = app_->pad;
  pad.Read();
  // Page 5 has no handler here: RoomFrame passes the pad, read above, to the matching object.
  switch (page_) {
    case 0: CourseInput(pad); break;
    case 1: CharacterInput(pad); break;
    case 2: OpponentInput(pad); break;
    case 3: RulesInput(pad); break;
    case 4: ConfirmInput(pad); break;
    default: break;
  }
}

// Returns true only if the cursor moved. At an end without wrapping it returns false and plays no
// sound, so the caller goes on to test its other keys. If both keys are held, lessKey wins.
bool tg_Config::MoveCursor(int& cursor, int count, bool wrap, int lessKey, int moreKey) {
  const Pad& pad = app_->pad;
  int delta = 0;
  if (Held(pad[lessKey])) {
    delta = -1;
  } else if (Held(pad[moreKey])) {
    delta = 1;
  } else {
    return false;
  }
  // Adding count keeps the remainder from going negative: cursor 0 of 8 moved by -1 gives (0 - 1 +
  // 8) % 8 = 7.
  const int next = wrap ? (cursor + delta + count) % count : cursor + delta;
  if (next < 0 || next >= count) return false;
  cursor = next;
  app_->PlaySE(kEffectCursor);
  return true;
}

void tg_Config::CourseInput(const Pad& pad) {
  // A cursor move uses up the frame, so a circle pressed together with it is ignored.
  if (MoveCursor(menuCursor_, kMenuEntries, true, Pad::kUp, Pad::kDown) || !pad[Pad::kCircle].IsPressed()) return;
  // The last menu entry leaves the settings; the others start a course.
  if (menuCursor_ == kMenuEntries - 1) {
    app_->PlaySE(kEffectDecide);
    leaveReason_ = kCancelled;
    Leave();
    return;
  }
  app_->PlaySE(kEffectDecide);
  // Entry 1 gives course 1 in single play and course 3 in ad-hoc mode, a row of kCourseSteps.
  course_ = menuCursor_ + 2 * mode_;
  step_ = kStepCourse;
  Advance();
}

void tg_Config::CharacterInput(const Pad& pad) {
  if (MoveCursor(characterCursor_, kCharacters, true, Pad::kLeft, Pad::kRight)) return;
  if (pad[Pad::kCircle].IsPressed()) {
    app_->PlaySE(kEffectDecide);
    playerCharacter_ = characterCursor_;
    Advance();
  } else if (pad[Pad::kCross].IsPressed()) {
    app_->PlaySE(kEffectBack);
    GoBack();
  }
}

void tg_Config::OpponentInput(const Pad& pad) {
  // opponentCount_ is both the number chosen and the index of the slot to fill. Once the slots are
  // full the cursor stays put, and one more circle is needed to go on.
  if (opponentCount_ < kOpponents && MoveCursor(opponentCursor_, kCharacters, true, Pad::kLeft, Pad::kRight)) return;
  if (pad[Pad::kCircle].IsPressed()) {
    app_->PlaySE(kEffectDecide);
    // The same character may sit twice, also the player's own.
    if (opponentCount_ == kOpponents) {
      Advance();
    } else {
      opponent_[opponentCount_++] = opponentCursor_;
    }
  } else if (pad[Pad::kCross].IsPressed()) {
    app_->PlaySE(kEffectBack);
    // Cross takes back the latest choice first and leaves the page only when none is left.
    if (opponentCount_ > 0) {
      opponent_[--opponentCount_] = -1;
    } else {
      playerCharacter_ = -1;
      GoBack();
    }
  }
}

void tg_Config::RulesInput(const Pad& pad) {
  if (MoveCursor(optionRow_, kRuleCount, false, Pad::kUp, Pad::kDown)) {
    // Scrolls just far enough to keep the chosen row visible. If five rows were visible, row 6
    // would need a top of 2 to 6, so a top of 1 becomes 2 and a top of 3 stays.
    optionTop_ = std::clamp(optionTop_, optionRow_ - kVisibleOptions + 1, optionRow_);
    RenderPosition();
  } else if (MoveCursor(option_[optionRow_], kRuleOptions[optionRow_].values, false, Pad::kLeft, Pad::kRight)) {
    RenderPosition();
  } else if (pad[Pad::kCircle].IsPressed()) {
    app_->PlaySE(kEffectDecide);
    Advance();
  } else if (pad[Pad::kCross].IsPressed()) {
    app_->PlaySE(kEffectBack);
    GoBack();
  }
}

void tg_Config::ConfirmInput(const Pad& pad) {
  // Here the cursor is the scroll position, and the count allows 0 to kLastSummaryTop.
  if (MoveCursor(summaryTop_, kLastSummaryTop + 1, false, Pad::kUp, Pad::kDown)) return;
  if (pad[Pad::kCircle].IsPressed()) {
    app_->PlaySE(kEffectDecide);
    Advance();
  } else if (pad[Pad::kCross].IsPressed()) {
    app_->PlaySE(kEffectBack);
    GoBack();
  }
}

void tg_Config::Advance() {
  // Shifts at least once, so the current step is not found again. In course 0 circle on the
  // character step skips the opponents and rules and stops at the confirmation; the next Advance
  // reaches kStepDone and leaves.
  do {
    step_ <<= 1;
  } while (step_ < kStepDone && !(step_ & kCourseSteps[course_]));
  if (step_ >= kStepDone) {
    leaveReason_ = kConfirmed;
    Leave();
    return;
  }
  EnterStep();
}

void tg_Config::GoBack() {
  // A guest going back from the room lands directly on the character step, the nearest lower bit
  // in its mask.
  do {
    step_ >>= 1;
  } while (step_ > kStepCourse && !(step_ & kCourseSteps[course_]));
  // Shifting down from the first step would give 0, which no page stands for.
  step_ = std::max(step_, int(kStepCourse));
  EnterStep();
}

void tg_Config::EnterStep() {
  // The character and room steps need preparation. The others only change the page, so going back
  // to the rules finds the values as they were left.
  switch (step_) {
    case kStepCourse: page_ = 0; break;
    case kStepCharacter: EnterCharacterStep(); break;
    case kStepOpponents: page_ = 2; break;
    case kStepRules: page_ = 3; break;
    case kStepConfirm: page_ = 4; break;
    case kStepRoom: EnterRoomStep(); break;
    default: break;
  }
}

// Every entry into the character step starts the opponents and the rules afresh.
void tg_Config::EnterCharacterStep() {
  // Course 0 has no opponents step, so its opponents are filled in here; in the other courses they
  // start as not chosen.
  for (int i = 0; i < kOpponents; ++i) opponent_[i] = course_ == 0 ? kQuickOpponents[i] : -1;
  opponentCount_ = opponentCursor_ = characterCursor_ = optionRow_ = optionTop_ = summaryTop_ = 0;
  DefaultRuleOptions(option_);
  // The text shows the row and value just reset, so it must be set again after them.
  RenderPosition();
  page_ = 1;
}

// The host's room announces the rules just confirmed; a guest takes its host's when it joins.
void tg_Config::EnterRoomStep() {
  // Writes the rules into the application before the matching object is set up on it.
  PackRules();
  // Starts zeroed, so the name is an empty string if the system call writes nothing.
  char nickname[128] = {};
  sceUtilityGetSystemParamString(SCE_SYSTEMPARAM_ID_STRING_NICKNAME, nickname, sizeof nickname);
  // Dereferences the ad-hoc manager, so the room step may occur only in ad-hoc courses; the
  // application creates the manager before it builds this scene in that mode.
  matching_ = std::make_unique<MahjongMatching>(*app_, *app_->GetAdhocManager());
  matching_->Setup(course_ == kHostCourse, playerCharacter_, nickname);
  page_ = 5;
}

// The room page ends the display list itself: the manager's step may show the system's dialogs,
// which draw lists of their own.
void tg_Config::RoomFrame() {
  Draw();
  table_frame::EndFrame();
  // Tells SceneFrame, and FadingOut in the same frame, that the list has already been ended.
  app_->listOpen = 0;
  matching_->Update(app_->pad);
  // Being seated completes the wizard, while leaving the room returns to the step before it. In
  // other states the page stays.
  if (matching_->GetState() == MahjongMatching::kSeated) {
    leaveReason_ = kConfirmed;
    Leave();
  } else if (matching_->GetState() == MahjongMatching::kLeft) {
    GoBack();
  }
}

void tg_Config::FadingOut() {
  // After a confirmed ad-hoc table the manager is still updated while the scene fades. The
  // listOpen test skips a frame whose list has already been ended.
  if (mode_ != 1 || leaveReason_ != kConfirmed || app_->listOpen != 1 || !app_->GetAdhocManager()) return;
  table_frame::EndFrame();
  app_->listOpen = 0;
  app_->GetAdhocManager()->Update(1);
}

uint32_t tg_Config::PackRules() { return PackRuleOptions(option_, app_->rules); }

bool tg_Config::UnpackRules(const uint8_t rules[4]) { return UnpackRuleOptions(rules, option_); }

void tg_Config::SetNextState() {
  // The record flag is set for the first single-play course alone, where both opponents and rules
  // are preset.
  app_->highScoreOn = mode_ == 0 && course_ == 0 ? 1 : 0;
  // The low four bits of a member byte are the character: 0x35 gives 5. The rules are not packed
  // again in this mode, as that would overwrite those set by the lobby.
  if (mode_ == 1) {
    // The lobby seated the table and set the rules: the characters follow its seat bytes.
    for (int i = 0; i < 4; ++i) app_->seatCharacter[i] = app_->member[i] & 0x0f;
  } else {
    // The player takes seat 0, and the opponents seats 1 to 3 in the order chosen.
    app_->seatCharacter[0] = playerCharacter_;
    for (int i = 0; i < kOpponents; ++i) app_->seatCharacter[1 + i] = opponent_[i];
    PackRules();
  }
  if (leaveReason_ == kCancelled) {
    app_->state = tg_App::kConfigCancelled;
  } else {
    app_->state = mode_ == 0 ? tg_App::kStartSingle : tg_App::kStartAdhoc;
  }
}

void LogGameStart(const tg_App& app) {
  const uint8_t* r = app.rules;
  // The first byte is the lowest: AB 62 60 38 gives 0x386062AB. The casts come before the shifts
  // because a high byte of 0x80 or more would not fit a signed int after the shift by 24.
  const uint32_t word = uint32_t(r[0]) | uint32_t(r[1]) << 8 | uint32_t(r[2]) << 16 | uint32_t(r[3]) << 24;
  platform::logf("mahjong start rules 0x%08X seats %d %d %d %d record %d\n", word, app.seatCharacter[0],
                 app.seatCharacter[1], app.seatCharacter[2], app.seatCharacter[3], app.highScoreOn);
}

// ---- Drawing ----------------------------------------------------------------------------------

void tg_Config::Draw() {
  // Portraits advance on each page, also where none is drawn, so their movement does not halt
  // between pages.
  for (TCharactor& p : portraits_) p.Animate();
  DrawBackground();
  // The lobby's pages bring their own panel and bar, and some boxes stand on the background alone.
  if (page_ == 5) return DrawRoom();
  DrawTabs();
  switch (page_) {
    case 0: DrawMenu(); break;
    case 1:
      DrawPanel();
      DrawCharacterRow(characterCursor_);
      break;
    case 2: DrawOpponents(); break;
    case 3: DrawRules(); break;
    case 4: DrawSummary(); break;
    default: break;
  }
  DrawBar();
}

void tg_Config::DrawBackground() {
  picture1_.SetColor(kWhite);
  for (int row = 0; row < kBackgroundRows; ++row)
    for (int column = 0; column < kBackgroundColumns; ++column)
      picture1_.DrawRect(IRect{column * kBackgroundCell, row * kBackgroundCell, kBackgroundCell, kBackgroundCell},
                         IRect{0, 0, kBackgroundCell, kBackgroundCell});
}

// One tab per step of the course after the course menu, the current one highlighted.
void tg_Config::DrawTabs() {
  if (page_ == 0) return;
  int x = kTab.x;
  for (int bit = kStepCharacter; bit < kStepDone; bit <<= 1) {
    if (!(kCourseSteps[course_] & bit)) continue;
    // True from the second tab on. The connector is 6 pixels wide in the gap of 12, with 3 left
    // free on either side.
    if (x > kTab.x) {
      box_.SetColor(kWhite);
      box_.FillRect(x - kTabGap + 3, kTab.y + kTab.height / 2 - 1, kTabGap - 6, 3);  // the arrow from the last
    }
    box_.SetColor(bit == step_ ? kCursor : kBorder);
    box_.FillRect(x, kTab.y, kTab.width, kTab.height);
    x += kTab.width + kTabGap;
  }
}

void tg_Config::DrawBar() {
  box_.SetColor(kBorder);
  box_.FillRect(kBar);
  // Page 0 has no instruction; the range test below keeps its -1 from being used as an index.
  static constexpr int kInstructionOfPage[] = {-1, 0, 1, 2};
  if (page_ >= 1 && page_ <= 3) {
    instruction_[kInstructionOfPage[page_]].Draw(kWhite);
  } else if (page_ == 4) {
    // The confirmation and the button line, centred together.
    fontTexture& first = instruction_[3];
    fontTexture& second = instruction_[mode_ == 0 ? 4 : 5];
    // Widths of 200 and 100 give a total of 300, so the first text starts at 90 and the second at
    // 290.
    const int total = first.GetDest().width + second.GetDest().width;
    const int left = (kBar.width - total) / 2;
    first.SetBox(IRect{left, kBarText.y, first.GetDest().width, kBarText.height});
    first.SetAlign(fontTexture::kLeft);
    first.UpdateLayout();
    second.SetBox(IRect{left + first.GetDest().width, kBarText.y, second.GetDest().width, kBarText.height});
    second.SetAlign(fontTexture::kLeft);
    second.UpdateLayout();
    first.Draw(kWhite);
    second.Draw(kWhite);
  }
}

void tg_Config::DrawMenu() {
  const IRect& panel = mode_ == 0 ? kSingleMenu : kAdhocMenu;
  // Centres the panel: the single-play menu of 232 x 134 lands at 124, 69. With the cursor on
  // entry 2 its highlight is at 145, 151, drawn after the panel to lie on top.
  const int x = (480 - panel.width) / 2, y = (272 - panel.height) / 2;
  picture2_.SetColor(kWhite);
  picture2_.DrawRect(IRect{x, y, panel.width, panel.height}, panel);
  picture2_.DrawRect(IRect{x + (panel.width - kHighlight.width) / 2, y + kMenuFirstEntry + kMenuEntryStep * menuCursor_,
                           kHighlight.width, kHighlight.height},
                     kHighlight);
}

void tg_Config::DrawPanel() {
  box_.SetColor(kPanel);
  box_.FillRect(kPanelBox);
  box_.SetColor(kBorder);
  box_.DrawFrame(kPanelBox, 2);
}

void tg_Config::DrawCharacterRow(int cursor) {
  for (int c = 0; c < kCharacters; ++c) portraits_[c].Draw(kPortraitX + kPortraitStep * c, kPortraitY);
  box_.SetColor(kCursor);
  // The frame starts 4 pixels outside the portrait, hence 8 more in width and height.
  box_.DrawFrame(kPortraitX + kPortraitStep * cursor - 4, kPortraitY - 4, TCharactor::kCellSize + 8,
                 TCharactor::kCellSize + 8, 3);
  names_[cursor].SetBox(kNameBox);
  names_[cursor].UpdateLayout();
  names_[cursor].Draw(kBlack);
}

void tg_Config::DrawOpponents() {
  DrawPanel();
  for (int slot = 0; slot < kOpponents; ++slot) {
    // The slot to be filled is highlighted; once the slots are full, none is.
    box_.SetColor(slot == opponentCount_ ? kCursor : kBorder);
    box_.FillRect(kSlotTab.x + (kSlotTab.width + 2) * slot, kSlotTab.y, kSlotTab.width, kSlotTab.height);
  }
  DrawCharacterRow(opponentCursor_);
  box_.SetColor(kWhite);
  box_.FillRect(kChosenBox);
  // Entries from opponentCount_ on are -1, so the loop must stop there.
  for (int i = 0; i < opponentCount_; ++i)
    portraits_[opponent_[i]].Draw(kChosenBox.x + 10 + kPortraitStep * i, kChosenBox.y + 6);
}

// The room step's page: the rooms, the chosen room or the room's members, with the room's rules.
void tg_Config::DrawRoom() {
  const Pad& pad = app_->pad;
  // matching_ exists here because EnterRoomStep creates it before it selects this page.
  lobbyView_->Draw(*matching_, Held(pad[Pad::kUp]), Held(pad[Pad::kDown]));
}

void tg_Config::DrawArrow(int x, int y, bool up, bool possible) {
  // An arrow that cannot be used keeps the border's colour and takes the alpha of kDimmed:
  // 0x409a4d3a.
  DrawTriangle(box_, x, y, up, possible ? kBorder : (kBorder & 0x00FFFFFF) | (kDimmed & 0xFF000000));
}

void tg_Config::DrawRules() {
  DrawPanel();
  for (int row = 0; row < kVisibleOptions; ++row) {
    const int option = optionTop_ + row;
    const IRect at{kOptionBox.x, kOptionBox.y + kOptionStep * row, kOptionBox.width, kOptionBox.height};
    box_.SetColor(option == optionRow_ ? kCursor : kBorder);
    box_.FillRect(at);
    // The summary moves the same name textures, so the box is set again before drawing.
    optionNames_[option].SetBox(at);
    optionNames_[option].UpdateLayout();
    optionNames_[option].Draw(kWhite);
  }
  // These arrows follow the chosen row rather than the scroll position: up is live on row 1 even
  // if the list has not scrolled.
  DrawArrow(kOptionBox.x + kOptionBox.width / 2, kOptionBox.y - 10, true, optionRow_ > 0);
  DrawArrow(kOptionBox.x + kOptionBox.width / 2, kOptionBox.y + kOptionStep * kVisibleOptions, false,
            optionRow_ < kRuleCount - 1);
  const RuleOption& o = kRuleOptions[optionRow_];
  for (int l = 0; l < kHelpLines && o.help[l]; ++l) help_[optionRow_][l].Draw(kBlack);
  box_.SetColor(kWhite);
  box_.FillRect(kValueBox);
  fontTexture& value = values_[o.list][option_[optionRow_]];
  value.SetBox(kValueBox);  // the summary places the same text elsewhere
  value.UpdateLayout();
  value.Draw(kBorder);
  // The marks beside the value dim at the first and last value, where MoveCursor refuses to go
  // further.
  box_.SetColor(option_[optionRow_] > 0 ? kBorder : kDimmed);
  box_.FillRect(kValueBox.x - 10, kValueBox.y + 5, 6, 9);
  box_.SetColor(option_[optionRow_] < o.values - 1 ? kBorder : kDimmed);
  box_.FillRect(kValueBox.x + kValueBox.width + 4, kValueBox.y + 5, 6, 9);
  box_.SetColor(kBlack);
  box_.FillRect(kPositionBox);
  position_.Draw(kWhite);
}

void tg_Config::DrawSummary() {
  DrawPanel();
  // Ad-hoc courses choose no opponents, so those entries are -1 and the loop draws the player
  // alone.
  const int seats[4] = {playerCharacter_, opponent_[0], opponent_[1], opponent_[2]};
  for (int s = 0; s < 4; ++s)
    if (seats[s] >= 0) portraits_[seats[s]].Draw(kPortraitX + kPortraitStep * s, kPanelBox.y + 8);
  for (int row = 0; row < kSummaryRows; ++row) {
    const int option = summaryTop_ + row;
    const int y = kSummaryY + kSummaryStep * row;
    fontTexture& name = optionNames_[option];
    name.SetBox(IRect{kPanelBox.x + 10, y, 160, kSummaryStep});
    name.UpdateLayout();
    name.Draw(kBlack);
    // Options with the same list and value share one texture, so each row must place and draw it
    // before the next row moves it.
    fontTexture& value = values_[kRuleOptions[option].list][option_[option]];
    value.SetBox(IRect{kPanelBox.x + 200, y, 160, kSummaryStep});
    value.UpdateLayout();
    value.Draw(kBorder);
  }
  // Unlike on the rules page, these arrows follow the scroll position, since no row is selected
  // here.
  DrawArrow(kPanelBox.x + kPanelBox.width - 20, kSummaryY - 10, true, summaryTop_ > 0);
  DrawArrow(kPanelBox.x + kPanelBox.width - 20, kSummaryY + kSummaryStep * kSummaryRows, false,
            summaryTop_ < kLastSummaryTop);
}
