// The item select's sets, record and screen; see kra_menuitemselect.h.
#include "games/krakel/menu/kra_menuitemselect.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/io/vlibfile.h"
#include "games/krakel/cutscene/cutscene.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/menu_sheets.h"
#include "games/krakel/menu/menu_text.h"
#include "platform/kernel/log.h"


namespace {

constexpr int kSets = 4;
// Kinds are listed in box order, which runs down the columns, so row 0 is boxes 0, 3 and 6. In set
// 0 that makes row 0 kinds 1, 7 and 4, row 1 kinds 1, 2 and 3, and row 2 kinds 5, 8 and 0. Set 3
// differs in boxes 0 and 1 alone. A kind must stay within 0..8, because ReadModels indexes a
// nine-entry table with it.
constexpr int kSetKind[kSets][kItemBoxes] = {{1, 1, 5, 7, 2, 8, 4, 3, 0},
                                             {1, 1, 5, 7, 2, 8, 4, 3, 0},
                                             {1, 1, 5, 7, 2, 8, 4, 3, 0},
                                             {0, 0, 5, 7, 2, 8, 4, 3, 0}};
// The record counts these amounts for kinds 0 to 2 only; for the other kinds the number just
// appears as the "x" mark in the box's frame.
constexpr int kSetAmount[kItemBoxes] = {3, 3, 1, 1, 3, 1, 1, 1, 3};  // every set alike
constexpr int kModeSet[4] = {0, 1, 1, 1};

constexpr char kItemDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/item/";
constexpr char kBoxMotion[] = "men_box_02.qms.qmm";
constexpr float kBoxScale = 0.06f;
constexpr float kMotionBlend = 0.2f;  // seconds
constexpr int kGuideKind = 9;
const char kCaption[] = "最初から火力が２段階アップした状態です。３つのタイプから１つを選択して下さい。";

// The grid of box frames on screen, 98 pixels apart across, each row's frames about its boxes
// (whose rows stand 58 pixels apart, the middle one at y 153); the highlight is a lit plate behind
// the row with a rim about it, its top at 67 for row 0 and 58 lower per row.
constexpr float kFrameLeft = 78.0f, kFrameTop = 68.0f, kFrameStepX = 98.0f, kFrameStepY = 58.0f;  // pixels
constexpr float kFrameW = 84.0f, kFrameH = 54.0f, kFrameLine = 2.0f;                              // pixels
constexpr float kHighlightTop = 67.0f, kHighlightStep = 58.0f, kHighlightH = 56.0f, kRim = 3.0f;  // pixels
constexpr float kPictureSize = 24.0f, kNameCell = 10.0f;                                        // pixels
constexpr float kFrameColour[4] = {0.55f, 0.75f, 1.0f, 1.0f}, kLitFrameColour[4] = {1.0f, 0.85f, 0.25f, 1.0f};
constexpr float kHighlightColour[4] = {1.0f, 0.8f, 0.2f, 0.35f}, kRimColour[4] = {1.0f, 0.85f, 0.25f, 1.0f};
constexpr float kNameBand[4] = {0.05f, 0.05f, 0.2f, 0.8f};
constexpr float kMarkColour[4] = {1.0f, 1.0f, 0.6f, 1.0f};
// The battle's item kinds 0..8 by name.
const char* const kItemNames[kItemPictureKinds] = {"火力アップ", "ボムアップ", "スピード", "キック",  "グローブ",
                                                   "パンチ",     "ラインボム", "バウンド", "貫通ボム"};

// The four bars lie inside the w by h rectangle, so a caller that wants a rim around something has
// to pass a rectangle already grown by the line width, as Render does for the highlight.
void Outline(vlib::graphics::v2dBase* layer, const float colour[4], int order, float x, float y, float w, float h,
             float line) {
  layer->FillRect(colour, order, x, y, w, line);
  layer->FillRect(colour, order, x, y + h - line, w, line);
  layer->FillRect(colour, order, x, y, line, h);
  layer->FillRect(colour, order, x + w - line, y, line, h);
}

// Guards both tables. A bad set or box reads as kind 0 with amount 0, which adds nothing to a
// record.
bool Valid(int set, int box) { return set >= 0 && set < kSets && box >= 0 && box < kItemBoxes; }

}  // namespace

int ItemSelectSetOf(int challengeMode) { return challengeMode >= 0 && challengeMode < 4 ? kModeSet[challengeMode] : 0; }
int ItemSelectKind(int set, int box) { return Valid(set, box) ? kSetKind[set][box] : 0; }
int ItemSelectAmount(int set, int box) { return Valid(set, box) ? kSetAmount[box] : 0; }

// Starts from a base record and adds the three boxes of the row, found by stepping kItemRows from
// box `row`. Row 1 of set 0 takes boxes 1, 4 and 7: kind 1 with amount 3 raises word 2 from 1 to
// 4, kind 2 with amount 3 makes word 3 a 3, and kind 3 sets word 4 to 1, giving 1 3 4 3 1 0 0 0 0.
void ItemSelectRecordOf(int set, int row, std::int32_t record[kItemRecordWords]) {
  std::int32_t words[kItemRecordWords] = {1, 3, 1, 0, 0, 0, 0, 0, 0};
  for (int box = row; box < kItemBoxes; box += kItemRows) {
    const int kind = ItemSelectKind(set, box);
    // Kinds 0 to 2 are counted by amount in words 1 to 3. Kinds 7 and 8 share word 8, as 1 and 2;
    // no row in the tables holds both, so the two stay distinguishable.
    if (kind <= 2) words[1 + kind] += ItemSelectAmount(set, box);
    else if (kind <= 7) words[1 + kind] += 1;  // kinds 3..6 to words 4..7, kind 7 to word 8
    else words[8] += 2;
  }
  for (int w = 0; w < kItemRecordWords; ++w) record[w] = words[w];
}

// Writes the shared ChallengeItemRecord and logs it. The row's numbers are single digits, so the
// line stays far below the buffer's 160 bytes; that matters because `at` adds up the lengths
// snprintf reports, and the remaining size would wrap if `at` ever passed the end.
void kra_menuItemSelect::ItemSet() {
  ItemSelectRecordOf(m_Set, m_Row, ChallengeItemRecord);
  char line[160];
  int at = std::snprintf(line, sizeof line, "krakel: item set row %d record", m_Row);
  for (std::int32_t word : ChallengeItemRecord) at += std::snprintf(line + at, sizeof line - std::size_t(at), " %d", int(word));
  platform::logf("%s", line);
}

// Sets up the screen in an order that matters: m_Set comes first because the kinds are looked up
// with it, and m_Kind has to be filled before ReadModels picks the model files from it. Without a
// world or a frame callback no models are made and m_Box stays null, which PlayRow and Term allow
// for.
int kra_menuItemSelect::Init(vlib::graphics::v3dWorld* world, int challengeMode, void (*frame)(void*), void* frameContext) {
  m_Set = ItemSelectSetOf(challengeMode);
  m_World = world;
  m_Frame = frame, m_FrameContext = frameContext;
  m_Layer = MenuScreenLayer(world);
  if (m_Layer != nullptr) kra_menuBrack(m_Layer);
  Frames(4);
  m_SlidePos = kMenuGuideOut, m_SlideSpeed = kMenuSlideSpeed;
  for (int box = 0; box < kItemBoxes; ++box) m_Kind[box] = ItemSelectKind(m_Set, box);
  if (world != nullptr && frame != nullptr) {
    m_Backdrop = MenuBackdropCreate(world, frame, frameContext);
    ReadModels();
  }
  m_Row = m_Decided = m_Phase = m_LeaveStarted = m_Done = 0;
  MenuCaptionStart(kCaption);
  for (int box = 0; box < kItemBoxes; ++box) m_Amount[box] = ItemSelectAmount(m_Set, box);
  // Matches what ReadModels leaves behind: slots 0 to 2 are row 0 and play, the other six stand
  // still.
  for (int slot = 0; slot < kItemBoxes; ++slot) m_Playing[slot] = slot < kItemRows ? 1 : 0;
  return 1;
}

void kra_menuItemSelect::Frames(int count) const {
  // Without a frame callback this does nothing, so callers need no check of their own.
  for (int f = 0; f < count && m_Frame != nullptr; ++f) m_Frame(m_FrameContext);
}

// Slot m = 3i + j shows box 3j + i; boxes of a kind seen before share its model's data.
void kra_menuItemSelect::ReadModels() {
  kra_menuBrack(m_Layer);
  Frames(4);
  m_BoxLight = new vlib::graphics::v3dLight(0);
  m_BoxLight->Init();
  static const float kGrey[4] = {0.8f, 0.8f, 0.8f, 1.0f};
  m_BoxLight->SetPreset(kGrey);
  static const float kDirection[4] = {50.0f, -60.0f, -35.0f, 1.0f}, kColour[4] = {0.8f, 0.8f, 0.8f, 0.0f};
  m_BoxLight->AddDirectionalLight(kDirection, kColour);
  // Slot that first used each kind, -1 while the kind is unseen.
  int firstOfKind[kItemBoxes] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  for (int i = 0; i < kItemRows; ++i)
    for (int j = 0; j < kItemRows; ++j) {
      // i is the row and j the column. Slot 1 is row 0, column 1, so it shows box 3, which is kind
      // 7 in every set.
      const int slot = 3 * i + j, kind = m_Kind[3 * j + i];
      vlib::graphics::v3dModel* model = nullptr;
      if (firstOfKind[kind] < 0) {
        char file[32];
        // File numbers start at 1, so kind 0 loads men_box_01; all the kinds share the one motion
        // file.
        std::snprintf(file, sizeof file, "men_box_%02d.qms.psp.qmr", kind + 1);
        model = MenuModel(kItemDir, file, kBoxMotion, m_Frame, m_FrameContext);
        firstOfKind[kind] = slot;
        // No set repeats a kind within row 0, so its three boxes all come through this branch and
        // start playing here.
        if (vlib::graphics::v3dMotionControl* control = model->Control()) control->Play(0, 1, kMotionBlend);
      } else {
        // Slots are filled in ascending order, so the model to clone is already in m_Box. In set 0
        // slot 3 is kind 1 again and clones slot 0.
        model = m_Box[firstOfKind[kind]]->Clone();
      }
      m_World->AddFrame(model);
      model->SetLight(m_BoxLight);
      m_Box[slot] = model;
      // Rows 1 and 2 are held at the first frame, since the cursor starts on row 0.
      if (i > 0)
        if (vlib::graphics::v3dMotionControl* control = model->Control()) control->PlaySection(0, 0, 0.0f, 0.0f, 1.0f);
      Frames(4);
    }
  Frames(4);
  for (int slot = 0; slot < kItemBoxes; ++slot) {
    vlibMatrix m{};
    m.m[0] = m.m[5] = m.m[10] = kBoxScale;
    // Columns stand at x -25.5, -4.5 and 16.5, rows at y -4, 8 and 20. The rest of the matrix is
    // zero apart from the uniform scale and the final 1.
    m.m[12] = float(slot % 3) * 21.0f - 25.5f;
    m.m[13] = float(slot / 3) * 12.0f - 4.0f;
    m.m[15] = 1.0f;
    m_Box[slot]->SetMatrix(m);
  }
}

// The three boxes of `row` play their motion looped, or stand at its first frame.
void kra_menuItemSelect::PlayRow(int row, bool play) {
  for (int slot = 3 * row; slot < 3 * row + 3; ++slot) {
    // The flag is recorded even when the slot has no model, so m_Playing follows the cursor on a
    // screen without a world too.
    m_Playing[slot] = play ? 1 : 0;
    vlib::graphics::v3dMotionControl* control = m_Box[slot] != nullptr ? m_Box[slot]->Control() : nullptr;
    if (control == nullptr) continue;
    if (play) control->PlaySection(0, 1, 0.0f, control->GetMotionLength(0), 1.0f);
    else control->PlaySection(0, 0, 0.0f, 0.0f, 1.0f);
  }
}

int kra_menuItemSelect::Update(std::uint32_t held, std::uint32_t pressed, int elapsed) {
  // Stepped in every phase, so the repeat keeps track of the pad while the screen slides and not
  // just while a row is being chosen.
  const int step = m_Repeat.Step(held);
  MenuAnimStep(m_GuideAnim, m_GuideFrame, elapsed);
  if (m_Phase == 0) {
    if (MenuSlide(m_SlidePos, m_SlideSpeed, 0.0f, elapsed)) m_Phase = 1;
  } else if (m_Phase == 1) {
    Choose(pressed, step);
  } else if (!m_LeaveStarted) {
    m_LeaveStarted = 1;
  } else if (MenuSlide(m_SlidePos, m_SlideSpeed, kMenuGuideOut, elapsed)) {
    m_Done = 1;
    ItemSet();
  }
  return 0;
}

// A cursor step takes precedence: circle or cross pressed in the same update is ignored. Deciding
// and cancelling both lead to phase 2, and only m_Decided tells them apart afterwards.
void kra_menuItemSelect::Choose(std::uint32_t pressed, int step) {
  if (step != 0) {
    m_Sound = kItemSoundCursor;
    // The old row has to be stopped before m_Row changes, or its boxes would go on playing.
    PlayRow(m_Row, false);
    // Adding kItemRows keeps the dividend from going negative: a step of -1 from row 0 gives (0 -
    // 1 + 3) % 3 = 2.
    m_Row = (m_Row + step + kItemRows) % kItemRows;
    PlayRow(m_Row, true);
  } else if (pressed & kMenuPadCircle) {
    m_Sound = kItemSoundDecide;
    m_Phase = 2, m_Decided = 1;
  } else if (pressed & kMenuPadCross) {
    m_Sound = kItemSoundCancel;
    m_Phase = 2;
  }
}

int kra_menuItemSelect::Render() {
  if (m_Layer == nullptr) return 1;
  m_Layer->ClearSprites();
  // The row under the cursor on a lit plate with a rim, so that it is plain which row is taken.
  const float rowTop = kHighlightTop + kHighlightStep * float(m_Row), rowLeft = kFrameLeft - 8.0f;
  // The plate reaches 8 pixels past the frames on either side: they span x 78 to 358, the plate 70
  // to 366.
  const float rowWidth = 2.0f * kFrameStepX + kFrameW + 16.0f;
  m_Layer->FillRect(kHighlightColour, 1, rowLeft, rowTop, rowWidth, kHighlightH);
  Outline(m_Layer, kRimColour, 3, rowLeft - kRim, rowTop - kRim, rowWidth + 2.0f * kRim, kHighlightH + 2.0f * kRim, kRim);
  MenuTextPutColor(kRimColour, MenuSjis("→"), rowLeft - 22.0f, rowTop + 20.0f, 16.0f, 16.0f, 0.0f);
  // Open frames, so that the boxes behind the layer show through them; in each the item's picture
  // at the top left, its amount at the top right and its name along the bottom.
  static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  for (int box = 0; box < kItemBoxes; ++box) {
    // Box 5 is column 1, row 2, so its frame starts at x 176, y 184.
    const float x = kFrameLeft + kFrameStepX * float(box / 3), y = kFrameTop + kFrameStepY * float(box % 3);
    Outline(m_Layer, box % 3 == m_Row ? kLitFrameColour : kFrameColour, 2, x, y, kFrameW, kFrameH, kFrameLine);
    // A kind out of range is drawn as kind 0, which keeps the index into kItemNames valid.
    const int kind = m_Kind[box] >= 0 && m_Kind[box] < kItemPictureKinds ? m_Kind[box] : 0;
    MenuPicture(m_Layer, m_Owner, kSheetItemPictures, ItemPicture(kind), x + 3.0f, y + 3.0f, kPictureSize, kPictureSize,
                kWhite);
    char mark[8];
    std::snprintf(mark, sizeof mark, "x%d", m_Amount[box]);
    MenuTextPutColor(kMarkColour, mark, x + kFrameW - 28.0f, y + 4.0f, 16.0f, 16.0f, 0.0f);
    m_Layer->FillRect(kNameBand, 3, x + kFrameLine, y + kFrameH - 14.0f, kFrameW - 2.0f * kFrameLine, 12.0f);
    const char* name = MenuSjis(kItemNames[kind]);
    // Full-width characters take two bytes in Shift-JIS, so half the byte length is the number of
    // cells. A five-character name has 10 bytes and is 50 pixels wide, which puts it 17 pixels
    // into the 84-pixel frame.
    const float width = kNameCell * float(std::strlen(name)) / 2.0f;
    MenuTextPutColor(kWhite, name, x + (kFrameW - width) / 2.0f, y + kFrameH - 13.0f, kNameCell, kNameCell, 0.0f);
  }
  MenuScreenBack(m_Layer, m_SlidePos, m_Owner, kGuideKind, m_GuideFrame);
  if (!m_Done) MenuCaptionDraw(1.0f);
  return 1;
}

// Takes the boxes out of the world first, renders four frames without them, and only then releases
// them. The light goes after the models that were given it. Clearing the pointers keeps a second
// call from releasing a box or the light twice.
int kra_menuItemSelect::Term() {
  if (m_Layer != nullptr) kra_menuBrack(m_Layer);
  for (vlib::graphics::v3dModel* box : m_Box)
    if (box != nullptr) m_World->RemoveFrame(box);
  Frames(4);
  for (vlib::graphics::v3dModel*& box : m_Box) {
    if (box != nullptr) vlibObjectRelease(box);
    box = nullptr;
  }
  if (m_World != nullptr) MenuBackdropRelease(m_World, m_Backdrop);
  if (m_BoxLight != nullptr) vlibObjectRelease(m_BoxLight);
  m_BoxLight = nullptr;
  MenuScreenLayerRelease(m_World, m_Layer);
  return 1;
}
