// The challenge result's numbers, poses and screen; see kra_menuchallengeres.h.
#include "games/krakel/menu/kra_menuchallengeres.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/cutscene/cutscene.h"
#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/menu_title.h"
#include "platform/kernel/log.h"

namespace {

constexpr char kStageDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/menuStage/";
const char* const kModels[10] = {"man_rd_m.qms.psp.qmr", "man_bl_m.qms.psp.qmr", "man_yw_m.qms.psp.qmr",
                                 "man_gr_m.qms.psp.qmr", "man_pk_m.qms.psp.qmr", "men_red.qms.psp.qmr",
                                 "men_blu.qms.psp.qmr",  "men_yel.qms.psp.qmr",  "men_gre.qms.psp.qmr",
                                 "men_pin.qms.psp.qmr"};
// Rows are reached through kRankRow and columns by character, so a new row here also needs an
// entry there pointing at it.
constexpr int kPoseRows = 4;
// By pose row: the plain characters' pose, then the heroes' 5..9.
const char* const kPoses[kPoseRows][6] = {
    {"man_white_pause.qms.qmm", "men_red_m11.qms.qmm", "men_blu_m11.qms.qmm", "men_yel_m11.qms.qmm",
     "men_gre_m11.qms.qmm", "men_pin_m11.qms.qmm"},
    {"man_white_wait.qms.qmm", "men_red_m01.qms.qmm", "men_blu_m01.qms.qmm", "men_yel_m01.qms.qmm",
     "men_gre_m01.qms.qmm", "men_pin_m01.qms.qmm"},
    {"man_white_damage.qms.qmm", "men_red_m09.qms.qmm", "men_blu_m09.qms.qmm", "men_yel_m09.qms.qmm",
     "men_gre_m09.qms.qmm", "men_pin_m09.qms.qmm"},
    {"man_white_miss.qms.qmm", "men_red_m10.qms.qmm", "men_blu_m10.qms.qmm", "men_yel_m10.qms.qmm",
     "men_gre_m10.qms.qmm", "men_pin_m10.qms.qmm"}};
// Several ranks share a pose row: 0 to 2 use row 0, 3 and 4 use row 1, 5 uses row 2 and 6 uses row
// 3. Looping is kept by rank in kRankLoops, and both tables must stay kRanks long.
constexpr int kRankRow[7] = {0, 0, 0, 1, 1, 2, 3};
constexpr bool kRankLoops[7] = {false, false, false, true, true, true, false};
constexpr int kRanks = 7;

constexpr float kCharaTurn = -0.25f;                         // radians about y
constexpr float kCharaAt[3] = {-400.0f, 180.0f, 900.0f};     // world units
constexpr int kGuideKind = 8;

// The panels' layout: four rows of a plate, a label and six digits 16 pixels apart.
constexpr float kRowsTop = 56.0f, kRowStep = 40.0f;                     // pixels
constexpr float kPlateX = 200.0f, kPlateW = 264.0f, kPlateH = 32.0f;    // pixels
// The six digits cover x 318 to 414, which leaves the rank at 424 clear of them and still on the
// plate, whose right edge is at 464.
constexpr float kLabelX = 210.0f, kDigitX = 318.0f, kDigitStepX = 16.0f;  // pixels
constexpr float kRankX = 424.0f;                                         // pixels
constexpr float kCaptionX = 16.0f, kCaptionY = 16.0f;                    // pixels
constexpr float kWhite[4] = {1, 1, 1, 1};

int Clamp(int value, int low, int high) { return std::min(std::max(value, low), high); }

}  // namespace

// Fills from the last digit backwards, so short values get leading zeros: 1234 becomes 0, 0, 1, 2,
// 3, 4. Clamping has to come first, because a negative remainder would make DrawNumber pick a
// piece to the left of the digit 0.
void ChallengeResDigits(std::int32_t value, int digits[kResultDigits]) {
  std::int32_t shown = std::min(std::max(value, std::int32_t(0)), kResultMax);
  for (int d = kResultDigits - 1; d >= 0; --d, shown /= 10) digits[d] = int(shown % 10);
}

const char* ChallengeResPose(int character, int rank, bool& looped) {
  rank = Clamp(rank, 0, kRanks - 1);
  looped = kRankLoops[rank];
  const int column = character >= 5 && character <= 9 ? character - 4 : 0;
  return kPoses[kRankRow[rank]][column];
}

const char* ChallengeResModel(int character) { return kModels[Clamp(character, 0, 9)]; }

// The mode must be set before this call, since it selects the record read here. The numbers are
// filled in even without a world or a frame callback; only the backdrop and the character are left
// out then.
int kra_menuChallengeRes::Init(vlib::graphics::v3dWorld* world, int character, void (*frame)(void*), void* frameContext) {
  m_World = world;
  m_Frame = frame, m_FrameContext = frameContext;
  m_Layer = MenuScreenLayer(world);
  if (m_Layer != nullptr) kra_menuBrack(m_Layer);
  Frames(4);
  m_Face[0] = character;
  m_Score = BtlSetupGetScore();
  m_TimeBonus = BtlSetupGetTimeBonus();
  m_Total = m_Score + m_TimeBonus;
  // With no record row, the record's score, holder and rank keep the values they had, which are
  // zeros on a fresh object.
  if (const GameDataRow* record = GameDataGetRankEntry(2, m_Mode)) {
    m_Record = record->entry[0].score;
    m_Face[1] = record->entry[0].scoreCharacter;
    m_Rank[1] = record->entry[0].rank;
  }
  m_Rank[0] = BtlSetupGetRank();
  m_SlideSpeed = kMenuSlideSpeed, m_SlideX = kMenuGuideOut;
  bool looped = false;
  const char* pose = ChallengeResPose(character, m_Rank[0], looped);
  m_PoseLooped = looped ? 1 : 0;
  if (world != nullptr && frame != nullptr) {
    // The backdrop comes first because the character is lit with its light.
    m_Backdrop = MenuBackdropCreate(world, frame, frameContext);
    Frames(4);
    m_Chara = MenuModel(kStageDir, ChallengeResModel(character), pose, frame, frameContext);
    world->AddFrame(m_Chara);
    m_Chara->SetLight(m_Backdrop.light);
    // The section's end is the motion's own length, so each pose plays in full whatever its file.
    if (vlib::graphics::v3dMotionControl* control = m_Chara->Control())
      control->PlaySection(0, looped ? 1 : 0, 0.0f, control->GetMotionLength(0), 1.0f);
    // A turn about y with the position in elements 12 to 14; the braces zero the rest, so only the
    // nonzero elements are set.
    vlibMatrix m{};
    m.m[0] = m.m[10] = std::cos(kCharaTurn);
    m.m[2] = -std::sin(kCharaTurn);
    m.m[8] = std::sin(kCharaTurn);
    m.m[5] = m.m[15] = 1.0f;
    m.m[12] = kCharaAt[0], m.m[13] = kCharaAt[1], m.m[14] = kCharaAt[2];
    m_Chara->SetMatrix(m);
    Frames(1);
  }
  m_Phase = m_Decide = m_Done = m_OutStarted = m_GuideAnim = m_GuideFrame = 0;
  platform::logf("krakel: challenge result score %d bonus %d total %d record %d", int(m_Score), int(m_TimeBonus),
                 int(m_Total), int(m_Record));
  return 1;
}

// Each call handles one phase, so a phase change takes effect on the next update. The held buttons
// are ignored, and m_Decide is set afresh each time, staying 1 only for an update that saw circle
// pressed.
void kra_menuChallengeRes::Update(std::uint32_t, std::uint32_t pressed, int elapsed) {
  m_Decide = pressed & kMenuPadCircle ? 1 : 0;
  MenuAnimStep(m_GuideAnim, m_GuideFrame, elapsed);
  if (m_Phase == 0) {
    if (MenuSlide(m_SlideX, m_SlideSpeed, 0.0f, elapsed)) m_Phase = 1;
  } else if (m_Phase == 1) {
    // A press while the panels came in is not kept for later.
    if (m_Decide) {
      m_Sound = 1;
      m_Phase = 2;
    }
  } else if (!m_OutStarted) {
    // The first update of the leaving phase only sets this flag; the panels start moving on the
    // one after.
    m_OutStarted = 1;
  } else if (MenuSlide(m_SlideX, m_SlideSpeed, kMenuGuideOut, elapsed)) {
    m_Done = 1;
  }
}

// The sprites are cleared and laid out again on every call, which is how the panels follow
// m_SlideX. The row numbers passed here must match the order of kPieceResultLabel.
void kra_menuChallengeRes::Render() {
  if (m_Layer == nullptr) return;
  m_Layer->ClearSprites();
  DrawPanels();
  DrawNumber(0, m_Score);
  DrawNumber(1, m_TimeBonus);
  DrawNumber(2, m_Total);
  DrawNumber(3, m_Record);
  MenuScreenBack(m_Layer, m_SlideX, m_Shared, kGuideKind, m_GuideFrame);
}

// The mode's caption, the rows' plates and labels and the two ranks: the run's beside its total,
// the record's beside the record.
void kra_menuChallengeRes::DrawPanels() const {
  // In the label table, entry 3 is the challenge menu's way out and entry 4 the label its three
  // challenges share, so the mode is held to 0..2.
  const int caption = Clamp(m_Mode, 0, 2);
  const float captionW = float(kPieceChallengeLabel[caption].w);
  MenuPicture(m_Layer, m_Shared, kSheetChallenge, kPieceChallengeLabel[caption], kCaptionX + m_SlideX, kCaptionY,
              captionW, 18.0f, kWhite);
  // The shared label starts 4 pixels after the first one ends, so it follows whatever width that
  // piece has.
  MenuPicture(m_Layer, m_Shared, kSheetChallenge, kPieceChallengeLabel[4], kCaptionX + captionW + 4.0f + m_SlideX,
              kCaptionY, 64.0f, 18.0f, kWhite);
  for (int row = 0; row < 4; ++row) {
    const float y = kRowsTop + kRowStep * float(row);
    MenuPicture(m_Layer, m_Shared, kSheetPlates, kPiecePlatePlain[1], kPlateX + m_SlideX, y, kPlateW, kPlateH, kWhite);
    const SheetPiece& label = kPieceResultLabel[row];
    MenuPicture(m_Layer, m_Shared, kSheetChallenge, label, kLabelX + m_SlideX, y + 8.0f, 96.0f, 15.0f, kWhite);
  }
  const int ranks[2] = {Clamp(m_Rank[0], 0, kRanks - 1), Clamp(m_Rank[1], 0, kRanks - 1)};
  // The ranks sit on rows 2 and 3, total and record, at y 142 and 182: for the first, 56 + 40 * 2
  // + 6.
  for (int i = 0; i < 2; ++i)
    MenuPicture(m_Layer, m_Shared, kSheetChallenge, RankPiece(ranks[i]), kRankX + m_SlideX,
                kRowsTop + kRowStep * float(2 + i) + 6.0f, 20.0f, 20.0f, kWhite);
}

// Each digit is cut from the sheet by moving the piece for 0 right by the digit times kDigitStep.
// All six are drawn, leading zeros included.
void kra_menuChallengeRes::DrawNumber(int row, std::int32_t value) const {
  int digits[kResultDigits];
  ChallengeResDigits(value, digits);
  const float y = kRowsTop + kRowStep * float(row) + 6.0f;
  for (int i = 0; i < kResultDigits; ++i) {
    SheetPiece piece = kPieceDigit0;
    piece.x += digits[i] * kDigitStep;
    MenuPicture(m_Layer, m_Shared, kSheetChallenge, piece, kDigitX + kDigitStepX * float(i) + m_SlideX, y, 16.0f,
                20.0f, kWhite);
  }
}

// Without a callback this does nothing, so Init and Term can call it unconditionally.
void kra_menuChallengeRes::Frames(int count) const {
  for (int f = 0; f < count && m_Frame != nullptr; ++f) m_Frame(m_FrameContext);
}

// The character leaves the world before the four frames run and is released only after them, so
// none of those frames draws it and the world never holds a released model. A character exists
// only if Init had a world, hence no separate check of m_World there.
int kra_menuChallengeRes::Term() {
  if (m_Layer != nullptr) kra_menuBrack(m_Layer);
  if (m_Chara != nullptr) m_World->RemoveFrame(m_Chara);
  Frames(4);
  if (m_Chara != nullptr) vlibObjectRelease(m_Chara);
  m_Chara = nullptr;
  if (m_World != nullptr) MenuBackdropRelease(m_World, m_Backdrop);
  MenuScreenLayerRelease(m_World, m_Layer);
  return 1;
}
