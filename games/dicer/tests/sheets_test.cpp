// The picture sheets over the real texture registry and the built disc: every picture of every
// kind is on the disc, each load sets the data folder and keeps the screen moving, and the modes
// without sheets load and free nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/io/vlibpicture.h"
#include "engine/io/vlibtexture.h"
#include "engine/kit/kitsheet.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/screens/sheet_tables.h"
#include "games/dicer/screens/sheets.h"
#include "games/dicer/tests/fixture.h"
#include "games/dicer/tests/recorder.h"

namespace {

using dicer_sheets::kKindTable;
using face_test::R;

// A released picture leaves the registry after the engine's few frames of grace.
void SettleReleases() {
  // Until these updates have run, Find may still return an index for a freed picture, so a check
  // for -1 has to come after this call.
  for (int i = 0; i < vlibPictureManager::kCountdown; ++i) vlibTextureRegistryGet()->GetPictures()->Update();
}

// Each kind is loaded, compared with its table row and freed before the next one. The order
// matters because kinds share texture names: 14 and 17 both register "Logo_01", so a picture left
// behind could pass for the next kind's.
TEST(Sheets, EveryKindLoadsAllItsPicturesFromTheDisc) {
  dicer_test::OnConsole([] {
    for (int kind = 0; kind < dicer_sheets::kKinds; ++kind) {
      SCOPED_TRACE(kind);
      // Clears the recorder, so that the folders and loading frames counted below belong to this
      // kind alone.
      face_test::Reset();
      vlibPictureSheet* sheet = SheetLoad(kind);
      // A failed ASSERT returns from the lambda, which keeps the lines below from reading through
      // a null sheet.
      ASSERT_NE(sheet, nullptr);
      const dicer_sheets::Kind& k = kKindTable[kind];
      EXPECT_EQ(sheet->count, k.pictureCount);
      EXPECT_EQ(sheet->cellCount, k.cellCount);
      ASSERT_EQ(R().dataDirs.size(), std::size_t(k.pictureCount)) << "the folder is set before each picture";
      for (const std::string& dir : R().dataDirs) EXPECT_EQ(dir, "disc0:/PSP_GAME/USRDIR/dicer/pspdata/");
      // The count does not depend on the number of pictures: kind 0 with 3 and kind 4 with 19 both
      // take three frames.
      EXPECT_EQ(R().loadingFrames, 3);
      for (int p = 0; p < k.pictureCount; ++p) {
        EXPECT_GT(sheet->textures[p], 0) << k.pictures[p].file << " did not load";
        EXPECT_GE(vlibPictureManager::Find(k.pictures[p].texture), 0) << k.pictures[p].texture;
      }
      // A cell names its picture by index into the kind's own list, so an index equal to the count
      // would already be outside it.
      for (int n = 0; n < k.cellCount; ++n) EXPECT_LT(k.cells[n].picture, k.pictureCount) << "cell " << n;
      SheetFree(sheet, kind);
      SettleReleases();
      for (int p = 0; p < k.pictureCount; ++p)
        EXPECT_EQ(vlibPictureManager::Find(k.pictures[p].texture), -1) << k.pictures[p].texture << " kept";
    }
  });
}

TEST(Sheets, KindsTheGameNames) {
  struct Case {
    int kind, pictures, cells;
    int picture;
    const char* texture;
    const char* file;
  };
  // A row reads kind, picture count, cell count, then one picture's index with its texture and
  // file. The file does not always follow from the texture name: TR_Smoke08 comes from
  // smoke_0082.gim.
  const Case cases[] = {
      {0, 3, 101, 0, "common_1", "etc_part01.gim"}, {0, 3, 101, 1, "common_2", "font_1.gim"},
      {0, 3, 101, 2, "common_3", "dazi_mask256.gim"}, {4, 19, 47, 11, "TR_Smoke08", "smoke_0082.gim"},
      {4, 19, 47, 10, "TR_Smoke07", "smoke_007.gim"}, {12, 19, 49, 3, "MA_Smoke00", "smoke_000.gim"},
      {17, 1, 1, 0, "Logo_01", "psp.s.screen.gim"}, {14, 1, 33, 0, "Logo_01", "title_parts.gim"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texture);
    const dicer_sheets::Kind& k = kKindTable[c.kind];
    EXPECT_EQ(k.pictureCount, c.pictures);
    EXPECT_EQ(k.cellCount, c.cells);
    EXPECT_STREQ(k.pictures[c.picture].texture, c.texture);
    EXPECT_STREQ(k.pictures[c.picture].file, c.file);
  }
  // The cells the drawing code relies on.
  const kitCell& glyphA = kKindTable[0].cells[48];
  // Picture 1 of kind 0 is "common_2", the font picture checked in the table above.
  EXPECT_EQ(glyphA.picture, 1);
  EXPECT_EQ(glyphA.left, 21.0f);
  EXPECT_EQ(glyphA.top, 61.0f);
  // The first four cells of kind 0 have a flip equal to their own index, so a flip value can pick
  // its cell directly.
  for (int flip = 0; flip < 4; ++flip) EXPECT_EQ(kKindTable[0].cells[flip].flip, flip);
  EXPECT_EQ(kKindTable[0].cells[99].width, 256.0f);
  EXPECT_EQ(kKindTable[14].cells[0].width, 191.0f);
  EXPECT_EQ(kKindTable[14].cells[0].height, 177.0f);
  EXPECT_EQ(kKindTable[17].cells[0].width, 480.0f);
}

// 18 and -1 lie just past either end of the kinds. They are turned away before a data folder is
// set or a loading frame is run.
TEST(Sheets, OutsideTheKindsThereIsNoSheet) {
  face_test::Reset();
  EXPECT_EQ(SheetLoad(18), nullptr);
  EXPECT_EQ(SheetLoad(-1), nullptr);
  EXPECT_EQ(R().loadingFrames, 0);
  EXPECT_TRUE(R().dataDirs.empty());
}

TEST(Sheets, ModesWithoutSheetsLoadAndFreeNothing) {
  dicer_test::OnConsole([] {
    for (int kind : {kModeOption, kModeMovie, kModeExit, kModeSite}) {
      SCOPED_TRACE(kind);
      face_test::Reset();
      modeKind = kind;
      // The load and the free work on the current mode, so the kind and the record have to be set
      // as a pair.
      modeRecord = &modeRecords[kind];
      ModeSheetsLoad();
      EXPECT_EQ(modeRecord->sheetA, nullptr);
      EXPECT_EQ(modeRecord->sheetB, nullptr);
      EXPECT_EQ(R().loadingFrames, 0);
      vlibPictureSheet marker{};
      modeRecord->sheetA = &marker;  // a free must not touch it
      ModeSheetsFree();
      EXPECT_EQ(modeRecord->sheetA, &marker);
      // The marker dies with this pass of the loop while the record lives on, so its address must
      // not stay there.
      modeRecord->sheetA = nullptr;
    }
    // The puzzle's first sheet is empty, its second loaded; a free takes both by their kinds.
    face_test::Reset();
    modeKind = kModePuzzle;
    modeRecord = &modeRecords[kModePuzzle];
    ModeSheetsLoad();
    // An empty sheet is not the same as none: the puzzle's first sheet is a real object with zero
    // counts, where the modes above keep a null pointer.
    ASSERT_NE(modeRecord->sheetA, nullptr);
    EXPECT_EQ(modeRecord->sheetA->count, 0);
    EXPECT_EQ(modeRecord->sheetA->cellCount, 0);
    EXPECT_EQ(modeRecord->sheetAKind, 9);
    EXPECT_EQ(modeRecord->sheetBKind, 10);
    // Three frames for each of the two sheets; the empty one takes its three as well.
    EXPECT_EQ(R().loadingFrames, 6);
    EXPECT_GE(vlibPictureManager::Find("PU_info"), 0);
    ModeSheetsFree();
    SettleReleases();
    EXPECT_EQ(modeRecord->sheetB, nullptr);
    EXPECT_EQ(vlibPictureManager::Find("PU_info"), -1);
    modeRecord = nullptr;
    modeKind = -1;
  });
}

}  // namespace
