// The dice puzzle's picture sheets over the kit's sheet record. Each kind has one static texture
// index table, so only one sheet of a kind exists at a time; the kit's own loader reads the
// kit's single picture list, which the dice puzzle's eighteen kinds do not fit.
#include "games/dicer/screens/sheets.h"

#include "engine/io/vlibfile.h"
#include "engine/io/vlibtexture.h"
#include "engine/kit/kitsheet.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/pspdicer.h"
#include "games/dicer/screens/sheet_tables.h"

vlibPictureSheet* commonSheets[3] = {};

namespace {

using dicer_sheets::kKinds;
using dicer_sheets::kKindTable;

std::int32_t textureTables[kKinds][dicer_sheets::kMaxPictures];

// Sheet kinds (A, B) by mode kind; -1 for none.
const int kModeSheetKinds[kModeKinds][2] = {{13, -1}, {3, 4},   {5, 6},   {7, 8},   {9, 10},  {11, 12}, {-1, -1},
                                            {16, -1}, {17, -1}, {-1, -1}, {14, -1}, {-1, -1}, {-1, -1}};
// Loading a sheet keeps the screen moving for this many frames.
constexpr int kLoadFrames = 3;

bool ValidKind(int kind) { return kind >= 0 && kind < kKinds; }

// Option, opening movie, exit and site have no sheets.
bool ModeHasSheets() {
  return modeKind != kModeOption && modeKind != kModeMovie && modeKind != kModeExit && modeKind != kModeSite;
}

}  // namespace

vlibPictureSheet* SheetLoad(int kind) {
  if (!ValidKind(kind)) return nullptr;
  const dicer_sheets::Kind& k = kKindTable[kind];
  auto* sheet = new vlibPictureSheet{};
  for (int i = 0; i < k.pictureCount; ++i) {
    vlibSetDataDir(kDicerDataDir);
    textureTables[kind][i] = vlibTextureRegistryGet()->Load(k.pictures[i].texture, k.pictures[i].file);
  }
  vlibPictureSheet::Init(sheet, k.pictureCount, textureTables[kind], k.cells.data(), k.cellCount);
  for (int i = 0; i < kLoadFrames; ++i) LoadingFrame(0);
  return sheet;
}

void SheetFree(vlibPictureSheet* sheet, int kind) {
  if (!ValidKind(kind)) return;
  for (int i = 0; i < kKindTable[kind].pictureCount; ++i) {
    vlibTextureRegistryGet()->Release(textureTables[kind][i]);
    textureTables[kind][i] = -1;
  }
  delete sheet;
}

void CommonSheetsLoad() {
  for (int kind = 0; kind < 3; ++kind) commonSheets[kind] = SheetLoad(kind);
}

void CommonSheetsFree() {
  for (int kind = 0; kind < 3; ++kind) {
    SheetFree(commonSheets[kind], kind);
    commonSheets[kind] = nullptr;
  }
}

void ModeSheetsLoad() {
  if (modeRecord == nullptr || modeKind < 0 || modeKind >= kModeKinds) return;
  modeRecord->sheetAKind = kModeSheetKinds[modeKind][0];
  modeRecord->sheetBKind = kModeSheetKinds[modeKind][1];
  modeRecord->sheetA = SheetLoad(modeRecord->sheetAKind);
  modeRecord->sheetB = SheetLoad(modeRecord->sheetBKind);
}

void ModeSheetsFree() {
  if (modeRecord == nullptr || !ModeHasSheets()) return;
  if (modeRecord->sheetA != nullptr) SheetFree(modeRecord->sheetA, modeRecord->sheetAKind);
  if (modeRecord->sheetB != nullptr) SheetFree(modeRecord->sheetB, modeRecord->sheetBKind);
  modeRecord->sheetA = modeRecord->sheetB = nullptr;
}
