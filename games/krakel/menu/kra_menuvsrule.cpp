// The versus rule screen; see kra_menuvsrule.h.
#include "games/krakel/menu/kra_menuvsrule.h"

#include <algorithm>
#include <cstdio>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/system/vlibdebug.h"
#include "games/krakel/battle/btl_pad.h"
#include "games/krakel/cutscene/cutscene.h"
#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/menu_run.h"
#include "games/krakel/menu/menu_text.h"
#include "games/krakel/menu/versus_sheet.h"
#include "platform/kernel/log.h"

namespace {

constexpr int kReadyAt = 2, kStageAt = 3;  // bytes of the member block
constexpr int kVsStageType = 21;           // game type of versus stage 0
constexpr int kWagerShown[kRoomMaxAnte + 1] = {3, 0, 1, 2};  // 3: no wager
constexpr int kKeyUp = 1, kKeyDown = 2, kKeyLeft = 4, kKeyRight = 8;
constexpr float kWhite[4] = {1, 1, 1, 1}, kGrey[4] = {0.4f, 0.4f, 0.4f, 1};
// The ticker's captions: one per stage panel (the random one last) and one per rule row, each
// ending on the hint of the host's item settings.
#define KRA_ITEM_HINT "　　　　　　　ホストはＬボタンでアイテム設定ができます。"
const char* const kPanelCaptions[kVsRulePanels] = {
    "マップギミックのないシンプルなステージです。" KRA_ITEM_HINT,
    "ワープホールがあるステージです。" KRA_ITEM_HINT,
    "ベルトコンベアがあるステージです。" KRA_ITEM_HINT,
    "氷の床と氷の家があるステージです。" KRA_ITEM_HINT,
    "ボムキックしたボムを曲げる矢印があるステージです。" KRA_ITEM_HINT,
    "足のスピードが変化するギミックがあるステージです。" KRA_ITEM_HINT,
    "行く手を阻むブロックタイヤがあるステージです。" KRA_ITEM_HINT,
    "暗闇を照らすネオンライトがあるステージです。" KRA_ITEM_HINT,
    "ドカンがあるステージです。" KRA_ITEM_HINT,
    "扇風機が並んだステージです。" KRA_ITEM_HINT,
    "浮いたり沈んだりするハードブロックがあるステージです。" KRA_ITEM_HINT,
    "スイッチで動きの変わるベルトコンベアがあるステージです。" KRA_ITEM_HINT,
    "他のキャラクターのスーパーボムにチェンジするステージです。" KRA_ITEM_HINT,
    "ケムリで視界を奪われるステージです。" KRA_ITEM_HINT,
    "ゲーム開始から、固定の装備で戦うステージです。" KRA_ITEM_HINT,
    "対戦ステージをランダムにします。" KRA_ITEM_HINT};
const char* const kRowCaptions[kVsRuleRows] = {
    "勝利数の設定です。" KRA_ITEM_HINT,
    "制限時間の設定です。" KRA_ITEM_HINT,
    "ゲーム開始時の各プレイヤーのスタート位置を変更します。" KRA_ITEM_HINT,
    "プレッシャーブロックで埋め尽くすかどうかの設定です。" KRA_ITEM_HINT,
    "revenantの有無の設定です。" KRA_ITEM_HINT,
    "アンティーの設定状況です。" KRA_ITEM_HINT,
    "通信バトルをやめます。" KRA_ITEM_HINT};
#undef KRA_ITEM_HINT
// The versus battle's time limits in minutes by time index 0..3 (index 4 has none), as its clock
// counts them.
constexpr int kLimitMinutes[4] = {3, 4, 6, 8};
constexpr int kNoLimit = 4, kNoWager = 3;
// The rule list's places (pixels): the rows' plates and captions, where the values start.
constexpr float kRowX = 244, kRowWidth = 212, kRowHeight = 24, kCaptionX = 248, kRowTop = 43, kRowPitch = 28;
constexpr float kCaptionWidth = 160, kPictureHeight = 18, kGlyphWidth = 12, kTimeX = 400, kDigitX = 420,
                kSwitchX = 412, kSwitchWidth = 40, kWagerX = 396, kWagerPitch = 20, kWagerSide = 18;
const char* const kClientLines[2] = {"ホストが設定中です。", "×ボタン　キャンセルします。"};

int Wrap(int value, int count) { return (value % count + count) % count; }

// The carousel's motion frames: a panel's places (hidden, selected, second, third, and where the
// turns start and end), the shown title, the arrows' entrance and bobbing loop.
constexpr int kHidden = 1, kSelected = 30, kSecond = 100, kThird = 170;
constexpr int kEnterFrom[kVsRuleSlots] = {0, 0, 61, 121, 0};
constexpr int kTurnFrom[2][kVsRuleSlots] = {{1, 181, 211, 241, 1}, {1, 30, 210, 240, 269}};  // left, right
constexpr int kTurnTo[2][kVsRuleSlots] = {{30, 210, 240, 269, -1}, {-1, 1, 181, 211, 241}};  // -1 stays
constexpr int kRestAt[kVsRuleSlots] = {kHidden, kSelected, kSecond, kThird, kHidden};
constexpr int kTitleShown = 14, kArrowIn = 24, kArrowStart = 31, kArrowLoopFrom = 25, kArrowLoopTo = 54;
constexpr float kMotionFrames = 60.0f;  // motion frames a second
constexpr int kGuideKind = 4;           // the guide items' screen kind
// Lights: the panels and titles lit on the stage page, dimmed on the rule page; the arrows' base
// and the directional light over them.
constexpr float kPanelLit[4] = {0.8f, 0.8f, 0.8f, 1}, kPanelDim[4] = {0.4f, 0.4f, 0.4f, 1};
constexpr float kArrowBase[4] = {0.2f, 0.2f, 0.2f, 1}, kArrowDirection[4] = {0, -0.5f, -1, 1};

// One step of `value` toward `target`.
void Toward(int& value, int target) { value += value < target ? 1 : value > target ? -1 : 0; }

// Panel n's model stem: stages 0..14 are files 01..15, the random panel file 00.
void Stem(char* out, std::size_t size, const char* kind, int panel) {
  std::snprintf(out, size, "%s%02d", kind, panel == kVsRuleRandom ? 0 : panel + 1);
}

void PoseAt(vlib::graphics::v3dModel* model, int frame) {
  vlib::graphics::v3dMotionControl* control = model != nullptr ? model->Control() : nullptr;
  const float at = float(frame) / kMotionFrames;
  if (control != nullptr) control->PlaySection(0, 0, at, at, 1.0f);
}

}  // namespace

const char* VsRulePanelCaption(int panel) { return kPanelCaptions[std::clamp(panel, 0, kVsRulePanels - 1)]; }
const char* VsRuleRowCaption(int row) { return kRowCaptions[std::clamp(row, 0, kVsRuleRows - 1)]; }

void kra_menuVsRule::Init(vlib::graphics::v3dWorld* world, int netRole, int ante, void (*frame)(void*),
                          void* frameContext) {
  Open(world, kPanelCaptions[0]);
  m_Window = MakeWindow(120, 68, 240, 136);
  for (int k = 0; k < kVsRuleSlots; ++k) m_PanelFrame[k == 0 ? kVsRuleRandom : k - 1] = kEnterFrom[k];
  if (world != nullptr && frame != nullptr) BuildModels(frame, frameContext);
  m_NetRole = netRole;
  m_Ante = std::clamp(ante, 0, kRoomMaxAnte);
  const int slots[kVsRuleSlots] = {kVsRuleRandom, 0, 1, 2, 3};
  std::copy(slots, slots + kVsRuleSlots, m_Slot);
  if (gRoomPort != nullptr) {
    gRoomPort->SetMemberRecords(BtlNetPads, kBtlNetPlayers);
    gRoomPort->ClearMemberData();
  }
  UpdateNet();
  const int defaults[kVsRuleRows - 1] = {2, 2, 0, 0, m_MemberNum >= 3 ? 1 : 0, kWagerShown[m_Ante]};
  std::copy(defaults, defaults + kVsRuleRows - 1, m_RuleSetting);
}

// The lights, the sixteen panels and their titles (drawn over the panels), the two arrows and the
// backdrop, each posed at its start frame.
void kra_menuVsRule::BuildModels(void (*frame)(void*), void* frameContext) {
  if (layer_ != nullptr) kra_menuBrack(layer_);
  for (int set = 0; set < 2; ++set) {
    lights_[set] = new vlib::graphics::v3dLight(0);
    lights_[set]->Init();
  }
  char stem[24], file[40], motion[40];
  auto load = [&](vlib::graphics::v3dLight* light) {
    std::snprintf(file, sizeof file, "%s.qms.psp.qmr", stem);
    std::snprintf(motion, sizeof motion, "%s.qms.qmm", stem);
    vlib::graphics::v3dModel* model = CutsceneModel(kCutsceneModelDir, file, motion, frame, frameContext);
    world_->AddFrame(model);
    model->SetLight(light);
    return model;
  };
  for (int n = 0; n < kVsRulePanels; ++n) Stem(stem, sizeof stem, "m10_panel", n), panels_[n] = load(lights_[0]);
  for (int n = 0; n < kVsRulePanels; ++n) {
    Stem(stem, sizeof stem, "m10_title", n);
    titles_[n] = load(lights_[0]);
    titles_[n]->SetPriority(panels_[0]->priority_ + 1);
  }
  for (int a = 0; a < 2; ++a) std::snprintf(stem, sizeof stem, "m10_cur00%c", a == 0 ? 'L' : 'R'), arrows_[a] = load(lights_[1]);
  MenuBackdrop backdrop = MenuBackdropCreate(world_, frame, frameContext);
  back_ = backdrop.model, lights_[2] = backdrop.light;
  Lights();
  PoseAll();
}

void kra_menuVsRule::Term() {
  if (layer_ != nullptr && back_ != nullptr) kra_menuBrack(layer_);
  for (vlib::graphics::v3dModel** group : {panels_, titles_, arrows_}) {
    const int count = group == arrows_ ? 2 : kVsRulePanels;
    for (int i = 0; i < count; ++i) {
      if (group[i] == nullptr) continue;
      world_->RemoveFrame(group[i]);
      vlibObjectRelease(group[i]);
      group[i] = nullptr;
    }
  }
  MenuBackdrop backdrop{back_, lights_[2]};
  MenuBackdropRelease(world_, backdrop);
  back_ = nullptr, lights_[2] = nullptr;
  for (int set = 0; set < 2; ++set)
    if (lights_[set] != nullptr) vlibObjectRelease(lights_[set]), lights_[set] = nullptr;
  Close();
  m_Window.reset();
}

void kra_menuVsRule::PoseAll() {
  for (int n = 0; n < kVsRulePanels; ++n) PoseAt(panels_[n], m_PanelFrame[n]), PoseAt(titles_[n], m_TitleFrame[n]);
  for (int a = 0; a < 2; ++a) PoseAt(arrows_[a], m_ArrowFrame[a]);
}

// The stage page lights the carousel and its arrows fully; the rule page dims both.
void kra_menuVsRule::Lights() {
  if (lights_[0] == nullptr || lights_[1] == nullptr) return;
  static const float kArrowLit[4] = {1, 1, 1, 1};
  lights_[0]->SetPreset(m_Page == 0 ? kPanelLit : kPanelDim);
  lights_[1]->Init();
  lights_[1]->SetPreset(kArrowBase);
  lights_[1]->AddDirectionalLight(kArrowDirection, m_Page == 0 ? kArrowLit : kPanelDim);
}

// The entrance: the three shown panels play to their places; once one is there the selected title
// drops in and the arrows come up. True when all are in place.
bool kra_menuVsRule::EnterModels() {
  bool placed = true;
  for (int k = 1; k <= 3; ++k) {
    int& frame = m_PanelFrame[m_Slot[k]];
    if (frame != kRestAt[k]) {
      Toward(frame, kRestAt[k]);
      if (frame == kRestAt[k]) m_TitleEnter = 1;
    }
    placed = placed && frame == kRestAt[k];
  }
  if (!m_TitleEnter) return false;
  Toward(m_TitleFrame[m_Select], kTitleShown);
  for (int& arrow : m_ArrowFrame) Toward(arrow, kArrowIn);
  return placed && m_TitleFrame[m_Select] == kTitleShown && m_ArrowFrame[0] == kArrowIn && m_ArrowFrame[1] == kArrowIn;
}

// The exit: the third panel plays back at once, the second once the third has come 10 frames, the
// selected one once the second has; the title and arrows go. True when all are back.
bool kra_menuVsRule::ExitModels() {
  int &first = m_PanelFrame[m_Slot[1]], &second = m_PanelFrame[m_Slot[2]], &third = m_PanelFrame[m_Slot[3]];
  Toward(third, kEnterFrom[3]);
  if (third <= kThird - 10) Toward(second, kEnterFrom[2]);
  if (second <= kSecond - 10) Toward(first, kHidden);
  Toward(m_TitleFrame[m_Select], 0);
  for (int& arrow : m_ArrowFrame) Toward(arrow, 0);
  return third == kEnterFrom[3] && second == kEnterFrom[2] && first == kHidden && m_TitleFrame[m_Select] == 0 &&
         m_ArrowFrame[0] == 0 && m_ArrowFrame[1] == 0;
}

void kra_menuVsRule::TurnStart() {
  for (int k = 0; k < kVsRuleSlots; ++k) m_PanelFrame[m_Slot[k]] = kTurnFrom[m_TurnDir][k];
}

void kra_menuVsRule::TurnStep() {
  for (int k = 0; k < kVsRuleSlots; ++k)
    if (kTurnTo[m_TurnDir][k] >= 0) Toward(m_PanelFrame[m_Slot[k]], kTurnTo[m_TurnDir][k]);
}

// Whenever the screen is left, the exit starts from the resting layout, even in a turn.
void kra_menuVsRule::PrepareExit() {
  for (int k = 0; k < kVsRuleSlots; ++k) m_PanelFrame[m_Slot[k]] = kRestAt[k];
}

int kra_menuVsRule::RowMax(int row) const {
  constexpr int kMax[kVsRuleRows - 1] = {2, 4, 1, 1, 1, 0};
  if (row == 4 && m_MemberNum < 3) return 0;
  return row >= 0 && row < kVsRuleRows - 1 ? kMax[row] : 0;
}

int kra_menuVsRule::GetStageNum() {
  // Once leaving, the stage already sent stays: a fresh draw would differ from what the others hold.
  if (m_Phase != 3) m_Stage = m_Select == kVsRuleRandom ? int(vlibRand(kVsRuleRandom)) : m_Select;
  return m_Stage;
}

int kra_menuVsRule::ReadyCount() const {
  int ready = 0;
  for (int i = 0; i < m_MemberNum; ++i) ready += m_Ready[i] == 1 ? 1 : 0;
  return ready;
}

// The own block's ready and stage bytes out, every member's ready byte in (an absent block reads
// as not ready).
void kra_menuVsRule::UpdateNet() {
  if (gRoomPort == nullptr) return;
  m_MemberNum = std::clamp(gRoomPort->GetMemberCount(), 0, kRoomMaxMembers);
  if (std::uint8_t* own = gRoomPort->MemberBlock(gRoomPort->GetMyIndex())) {
    own[kReadyAt] = std::uint8_t(m_MyReady);
    own[kStageAt] = std::uint8_t(GetStageNum());
  }
  for (int i = 0; i < kRoomMaxMembers; ++i) {
    const std::uint8_t* block = i < m_MemberNum ? gRoomPort->MemberBlock(i) : nullptr;
    m_Ready[i] = block != nullptr ? block[kReadyAt] : 0;
  }
}

int kra_menuVsRule::Update(std::uint32_t, std::uint32_t, int elapsed) {
  // An input acts only in the frame whose key step ran, so that every console acts alike.
  m_KeyEvent = m_PadDecide = m_PadCancel = m_PadItem = 0;
  if (gRoomPort == nullptr || gRoomPort->Error() != 0) {
    m_Decide = 0, m_Done = 1;
    return 0;
  }
  gRoomPort->Update();
  if (m_Phase == 1 && m_MemberNum > 0 && ReadyCount() == m_MemberNum) {
    if (!m_GameStarted) gRoomPort->GameStart(), m_GameStarted = 1;
    if (gRoomPort->IsInGame() == 1) {
      if (gRoomPort->HasFrameData() == 0) return 1;
      UpdateKey();
    }
  }
  UpdateNet();
  const int page = m_Page;
  if (m_Phase == 0) {
    const bool placed = EnterModels();
    m_Phase = SlideIn(elapsed) && ++m_Steps > kVsRuleMoveFrames && placed ? 1 : 0;
  } else if (m_Phase == 1) {
    m_MyReady = 1;
    for (int& arrow : m_ArrowFrame)
      if (++arrow > kArrowLoopTo) arrow = kArrowLoopFrom;
    Active();
  } else {
    Exit(elapsed);
  }
  if (m_Page != page) Lights();
  PoseAll();
  return 0;
}

void kra_menuVsRule::UpdateKey() {
  const int own = gRoomPort->GetMyIndex();
  if (m_NetRole != 1 && own >= 0 && own < kBtlNetPlayers && (BtlNetPads[own].pressed & kMenuPadCross)) {
    Leave(0, 0);
    m_Sound = 1;
  }
  MenuAnimStep(m_AnimAcc, m_AnimFrame, 1);
  keys_.Step(BtlNetPads[0].held);
  m_KeyEvent = keys_.vertical < 0 ? kKeyUp : keys_.vertical > 0 ? kKeyDown
             : keys_.horizontal < 0 ? kKeyLeft : keys_.horizontal > 0 ? kKeyRight : 0;
  const std::uint32_t pressed = BtlNetPads[0].pressed;
  if (pressed & kMenuPadCircle) m_PadDecide = 1;
  else if (pressed & kMenuPadCross) m_PadCancel = 1;
  else if (BtlNetPads[0].held & kMenuPadL) m_PadItem = 1;
}

void kra_menuVsRule::Active() {
  if (!m_Confirm) return m_Page == 0 ? Carousel() : RuleList();
  if (m_PadDecide) {
    m_Confirm = 0;
    Leave(m_RuleCursor == kVsRuleQuitRow ? 0 : 1, 0);
  } else if (m_PadCancel) {
    m_Confirm = 0;
  }
}

void kra_menuVsRule::Leave(int decide, int next) {
  PrepareExit();
  m_Phase = 3;
  m_Decide = decide, m_Next = next;
  m_Done = m_Steps = m_ExitWait = m_LeaveArmed = 0;
}

// The exit: its first frame only marks it; then it waits (60 frames at most) for every member to
// drop its ready byte, then slides out.
void kra_menuVsRule::Exit(int elapsed) {
  m_MyReady = 0;
  if (!m_LeaveArmed) {
    m_LeaveArmed = 1;
    return;
  }
  if (m_ExitWait < kVsRuleExitWaitFrames && ReadyCount() != 0) {
    ++m_ExitWait;
    return;
  }
  m_ExitWait = kVsRuleExitWaitFrames;
  const bool back = ExitModels();
  if (SlideOut(elapsed) && ++m_Steps > kVsRuleMoveFrames && back) m_Done = 1;
}

void kra_menuVsRule::Carousel() {
  if (m_Turning) {
    TurnStep();
    if (++m_TurnCount >= kVsRuleTurnCalls) m_TurnCount = m_Turning = 0, Rotate();
    return;
  }
  if (m_KeyEvent == kKeyLeft || m_KeyEvent == kKeyRight) {
    m_Turning = 1, m_TurnDir = m_KeyEvent == kKeyRight ? 1 : 0, m_Sound = 3;
    TurnStart();
    // The caption of the panel the turn brings in, from its start.
    MenuCaptionSet(VsRulePanelCaption(m_Slot[m_TurnDir == 0 ? 0 : 2]));
  }
  if (m_PadDecide) {
    m_Sound = 1, m_Page = 1;
    MenuCaptionSet(VsRuleRowCaption(m_RuleCursor));
  } else if (m_PadItem) {
    Leave(1, 1);
    m_Sound = 1;
  }
}

void kra_menuVsRule::Rotate() {
  if (m_TurnDir == 0) {
    std::copy_backward(m_Slot, m_Slot + kVsRuleSlots - 1, m_Slot + kVsRuleSlots);
    m_Slot[0] = Wrap(m_Slot[1] - 1, kVsRulePanels);
  } else {
    std::copy(m_Slot + 1, m_Slot + kVsRuleSlots, m_Slot);
    m_Slot[kVsRuleSlots - 1] = Wrap(m_Slot[kVsRuleSlots - 2] + 1, kVsRulePanels);
  }
  m_PrevSelect = m_Select;
  m_Select = m_Slot[1];
  m_TitleFrame[m_PrevSelect] = 0;
  m_TitleFrame[m_Select] = kTitleShown;
}

void kra_menuVsRule::RuleList() {
  if (m_KeyEvent == kKeyUp || m_KeyEvent == kKeyDown) {
    m_RuleCursor = Wrap(m_RuleCursor + (m_KeyEvent == kKeyUp ? -1 : 1), kVsRuleRows);
    m_Sound = 3;
    MenuCaptionSet(VsRuleRowCaption(m_RuleCursor));
  } else if ((m_KeyEvent == kKeyLeft || m_KeyEvent == kKeyRight) && m_RuleCursor != 5) {
    m_Sound = 3;
    if (m_RuleCursor < 5) {
      int& value = m_RuleSetting[m_RuleCursor];
      value = Wrap(value + (m_KeyEvent == kKeyLeft ? -1 : 1), RowMax(m_RuleCursor) + 1);
    }
  }
  if (m_PadDecide) {
    m_Confirm = 1, m_Sound = 1;
  } else if (m_PadCancel) {
    m_Page = 0, m_Sound = 2;
    MenuCaptionSet(VsRulePanelCaption(m_Select));
  } else if (m_PadItem) {
    Leave(1, 1);
    m_Sound = 1;
  }
}

void kra_menuVsRule::Render() {
  if (layer_ == nullptr) return;
  layer_->ClearSprites();
  MenuTextReset();
  // With the carousel's models the layer lies over the world and draws no plate of its own.
  MenuScreenBack(layer_, m_Slide, back_ != nullptr ? owner_ : nullptr, kGuideKind, m_AnimFrame);
  if (back_ == nullptr) {
    char line[48];
    if (m_Select == kVsRuleRandom) std::snprintf(line, sizeof line, "%s", "ランダム");
    else std::snprintf(line, sizeof line, "ステージ　%d", m_Select + 1);
    Plate(24, 43, 200, 28, m_Page == 0);
    Text(line, 32, 49, kWhite);
  }
  const float* colour = m_Page == 1 ? kWhite : kGrey;
  for (int row = 0; row < kVsRuleRows; ++row) {
    const bool lit = m_Page == 1 && m_RuleCursor == row;
    const float y = kRowTop + kRowPitch * float(row);
    Plate(kRowX, y - 3, kRowWidth, kRowHeight, lit);
    Picture(RuleCaptionPiece(row, lit), kCaptionX, y, kCaptionWidth, colour);
    if (row != kVsRuleQuitRow) DrawValue(row, lit, y, colour);
  }
  if (m_Confirm && m_NetRole == 1) MenuDrawChoiceBox(layer_, owner_ != nullptr ? owner_ : MenuScreenTextures());
  if (m_NetRole != 1 && m_Phase != 3) DrawWindow(m_Window.get(), kClientLines, 2, 113);
  else if (!m_Done) MenuCaptionDraw(1.0f);
}

// A picture of the rule sheet at (x, y), 18 pixels high.
void kra_menuVsRule::Picture(const SheetPiece& piece, float x, float y, float w, const float colour[4]) const {
  MenuPicture(layer_, owner_ != nullptr ? owner_ : MenuScreenTextures(), kSheetLineup, piece, x, y, w, kPictureHeight,
              colour);
}

// A row's value in pictures: the wins as a digit, the time as minutes and seconds or the no-limit
// mark, the switches on or off, the wager as one icon per ante level or the no-wager mark. A value
// outside its row's range shows as the nearest one.
void kra_menuVsRule::DrawValue(int row, bool lit, float y, const float colour[4]) const {
  constexpr int kShownMax[kVsRuleRows - 1] = {2, kNoLimit, 1, 1, 1, kNoWager};
  const int value = std::clamp(m_RuleSetting[row], 0, kShownMax[row]);
  switch (row) {
    case 0:
      return Picture(RuleGlyphPiece(value + 1, lit), kDigitX, y, kGlyphWidth, colour);
    case 1: {
      if (value == kNoLimit) return Picture(RuleNoLimitPiece(lit), kSwitchX, y, kSwitchWidth, colour);
      const int glyphs[4] = {kLimitMinutes[value], kRuleColon, 0, 0};
      for (int g = 0; g < 4; ++g) Picture(RuleGlyphPiece(glyphs[g], lit), kTimeX + kGlyphWidth * float(g), y, kGlyphWidth, colour);
      return;
    }
    case 5:
      if (value == kNoWager) return Picture(RuleNoWagerPiece(lit), kSwitchX, y, kSwitchWidth, colour);
      for (int icon = 0; icon <= value; ++icon)
        Picture(RuleWagerPiece(lit), kWagerX + kWagerPitch * float(icon), y, kWagerSide, colour);
      return;
    default:
      return Picture(RuleSwitchPiece(value != 0, lit), kSwitchX, y, kSwitchWidth, colour);
  }
}

namespace {

// The stage the battles will use: member 0's byte 3 (a client's own draw of the random panel is
// not the host's).
int HostStage(kra_menuVsRule& screen) {
  const std::uint8_t* host = gRoomPort != nullptr ? gRoomPort->MemberBlock(0) : nullptr;
  return host != nullptr ? host[kStageAt] : screen.GetStageNum();
}

}  // namespace

void VsRuleDecide(kra_menu& menu, kra_menuVsRule& screen) {
  const int stage = HostStage(screen);
  platform::logf("krakel: vsrule decide %d next %d stage %d rules %d %d %d %d %d", screen.IsDecide(),
                 screen.GetNext(), stage, screen.GetWins(), screen.GetTime(), screen.GetShuffle(),
                 screen.GetPressure(), screen.GetRevenant());
  if (!screen.IsDecide()) {
    RoomLinkEnd();
    MenuLostRoom(menu, menu.launchMode);
    return;
  }
  menu.SetRuleValue(screen.GetNext() ? screen.GetTime() : screen.GetWins());
  menu.SetStage(stage + kVsStageType);
  menu.SetRuleTime(screen.GetTime());
  menu.SetRuleShuffle(screen.GetShuffle());
  menu.SetRulePressure(screen.GetPressure());
  menu.SetRuleRevenant(screen.GetRevenant());
  menu.SetState(screen.GetNext() ? kMenuVsItem : kMenuCharaVs);
  if (gRoomPort != nullptr) gRoomPort->GameEnd();
}
