// Stage kinds and their sections, the question files with their offset tables, the two question
// readers, and the row loss that drops the platform's front row.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>
#include <cstring>

#include "engine/io/vlibfile.h"
#include "engine/system/vlibdebug.h"
#include "games/cubist/game/cubist_game.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/sound/cubist_sound.h"
#include "games/cubist/stage/cubist_stage.h"
#include "games/cubist/view/cubist_v3d.h"

using cubist::DecodeQuestion;
using cubist::QuestionGrid;
using cubist::QuestionOffsets;

namespace {

// Room of one kind's list, counting the -1 entry that ends it, so at most 15 real sections fit.
constexpr int kMaxSections = 16;
Section gNormalSections[kNormalKinds][kMaxSections];
Section gAttackSections[kAttackKinds][2];

// Kind 0: ten sections of one question, in four rises.
constexpr std::int16_t kKind0Classes[10] = {1, 1, 1, 2, 2, 3, 3, 4, 4, 4};
// A 1 joins the section to the next one in the same rise, a 0 closes the rise. The ten entries
// give rises of 3, 2, 2 and 3 sections, which stage_MoveStageStart adds up row by row.
constexpr std::int16_t kKind0Continues[10] = {1, 1, 0, 1, 0, 1, 0, 1, 1, 0};

// The classes of a width, in rising depth (width 4: classes 0..4, … width 9: class 19).
void ClassesOfWidth(int width, int* first, int* last) {
  *first = -1;
  *last = -1;
  // FillSections walks every class from first to last, so classes of one width must stand together
  // in the table.
  for (int c = 0; c < kNormalClasses; ++c) {
    if (kNormalClassTable[c].width != width) continue;
    if (*first < 0) *first = c;
    *last = c;
  }
}

// Kinds 1..33: each class of the kind's width twice (the first class of 4 wide skipped, as kind
// 0 starts at depth 3), one question a section, rises of as many sections as half the platform
// holds.
void FillSections(int kind, const StageKind& k) {
  Section* s = gNormalSections[kind];
  int n = 0;
  if (kind == 0) {
    // Only the class, the count of one question and the continue flag are set here. Depth, rows,
    // class size and first question number stay 0 until PrepareKinds fills them in.
    for (; n < 10; ++n) s[n] = Section{kKind0Classes[n], 1, 0, kKind0Continues[n], 0, 0, 0, 0};
  } else {
    int first, last;
    ClassesOfWidth(k.width, &first, &last);
    if (k.width == 4) first = 1;
    // Each class adds two sections, so n + 2 must stay below the room to leave a slot for the end
    // entry.
    for (int c = first; c <= last && n + 2 < kMaxSections; ++c) {
      const int depth = kNormalClassTable[c].depth;
      // With a length of 26 and a class 5 deep, half the platform is 13 rows and 13 / 5 gives 2
      // sections a rise. The clamp keeps the divisor below at 1 or more even when one question is
      // deeper than half the platform.
      const int perRise = std::max(1, std::min(3, (k.length / 2) / depth));
      for (int i = 0; i < 2; ++i, ++n) {
        // The second section of a class closes its rise whatever perRise says, so a rise never
        // mixes two depths.
        const bool closes = (n + 1) % perRise == 0 || i == 1;
        s[n] = Section{std::int16_t(c), 1, 0, std::int16_t(closes ? 0 : 1), 0, 0, 0, 0};
      }
    }
  }
  // Walks over a section list stop at this entry, and the stage code looks one section ahead for
  // it to know the list has ended.
  s[n] = Section{-1, 0, 0, 0, 0, 0, 0, 0};
}

// Width in cells and length in rows, indexed by stage kind. NextStage copies both into the stage
// when it enters the kind.
constexpr std::int8_t kNormalShape[kNormalKinds][2] = {
    {4, 19}, {5, 26}, {5, 34}, {6, 29}, {6, 38}, {7, 36}, {7, 36}, {8, 36}, {9, 30},
    {4, 16}, {5, 19}, {6, 22}, {7, 27}, {8, 32}, {9, 37}, {4, 16}, {4, 16}, {4, 16},
    {4, 16}, {5, 19}, {5, 19}, {5, 19}, {5, 19}, {6, 22}, {6, 22}, {6, 22}, {6, 22},
    {7, 27}, {7, 27}, {7, 27}, {7, 27}, {8, 32}, {8, 32}, {9, 37}};
// Indexed by attack question / 10, which is also the attack class that the kind's single section
// plays.
constexpr std::int8_t kAttackShape[kAttackKinds][2] = {{4, 18}, {5, 20}, {5, 22}, {5, 22}, {6, 21},
                                                       {6, 25}, {6, 26}, {7, 26}, {7, 29}, {8, 29}};

// Completes the lists after they are filled. Both the kind table and each section list must
// already have their -1 end entries, as nothing else bounds the two walks.
void PrepareKinds(StageKind* kinds, const QuestionClass* classes, int classCount) {
  // Running totals of the class sizes: counts of 200, 200 and 100 would give first numbers 0, 200
  // and 400. The array has the size of the longer, normal table, and the totals must fit 16 bits.
  std::int16_t firsts[kNormalClasses + 1] = {};
  for (int c = 0; c < classCount; ++c) firsts[c + 1] = std::int16_t(firsts[c] + classes[c].count);
  for (StageKind* k = kinds; k->width != -1; ++k) {
    Section* s = k->sections;
    for (; s->classIndex != -1; ++s) {
      // A section without a usable class gets no question number, and the class table is not read
      // for it.
      if (s->classIndex == -2 || s->classIndex >= classCount) {
        s->firstQuestion = -1;
        continue;
      }
      const QuestionClass& c = classes[s->classIndex];
      s->depth = c.depth;
      // The rows this section needs raised. The rise sums them up to the first section whose
      // continue flag is 0.
      s->rows = std::int16_t((s->count & 0xFF) * c.depth);
      s->classCount = c.count;
      s->firstQuestion = firsts[s->classIndex];
    }
    s->firstQuestion = -1;
  }
}

}  // namespace

StageKind normalStageKinds[kNormalKinds + 1];
StageKind attackStageKinds[kAttackKinds + 1];
QuestionFile normalQuestions;
QuestionFile attackQuestions;

// Must run before a stage is started, since Start and NextStage read the kind tables directly.
// Each call rebuilds every entry, so calling it again is harmless.
void StageTablesPrepare() {
  for (int k = 0; k < kNormalKinds; ++k) {
    // The shape goes in first because FillSections reads the width and length from it.
    normalStageKinds[k] = StageKind{kNormalShape[k][0], kNormalShape[k][1], {}, gNormalSections[k]};
    FillSections(k, normalStageKinds[k]);
  }
  normalStageKinds[kNormalKinds] = StageKind{-1, 0, {}, nullptr};
  for (int k = 0; k < kAttackKinds; ++k) {
    attackStageKinds[k] = StageKind{kAttackShape[k][0], kAttackShape[k][1], {}, gAttackSections[k]};
    gAttackSections[k][0] = Section{std::int16_t(k), 1, 0, 0, 0, 0, 0, 0};
    gAttackSections[k][1] = Section{-1, 0, 0, 0, 0, 0, 0, 0};
  }
  attackStageKinds[kAttackKinds] = StageKind{-1, 0, {}, nullptr};
  PrepareKinds(normalStageKinds, kNormalClassTable, kNormalClasses);
  PrepareKinds(attackStageKinds, kAttackClassTable, kAttackClasses);
}

// ---- Readers ----------------------------------------------------------------------------------

int Question::ClassCount(int c) const {
  // A class number outside the table gives 0 rather than reading past it, and the width and depth
  // getters below do the same.
  return c >= 0 && c < kNormalClasses ? kNormalClassTable[c].count : 0;
}
int Question::ClassWidth(int c) const {
  return c >= 0 && c < kNormalClasses ? kNormalClassTable[c].width : 0;
}
int Question::ClassDepth(int c) const {
  return c >= 0 && c < kNormalClasses ? kNormalClassTable[c].depth : 0;
}
int Question100Attack::ClassWidth(int c) const {
  return c >= 0 && c < kAttackClasses ? kAttackClassTable[c].width : 0;
}
int Question100Attack::ClassDepth(int c) const {
  return c >= 0 && c < kAttackClasses ? kAttackClassTable[c].depth : 0;
}

// Needs width and depth set beforehand, as the record itself does not carry them.
void Question::Decode(const std::uint8_t* record, std::size_t available) {
  QuestionGrid decoded;
  DecodeQuestion(record, available, width, depth, &decoded);
  standard = std::uint8_t(decoded.standard);
  // Copies the whole grid, not just width x depth cells, so nothing of a larger earlier question
  // remains. The reader's grid must therefore be no larger than kMaxCells.
  std::memcpy(grid, decoded.kinds, sizeof grid);
  // Leaves the length zero or negative for both record forms. A packed record with length byte 6
  // arrives as 5 and becomes -5; a raw one for 4 x 3 cells has -14, arrives as -15 and stays so.
  codeLength = std::int8_t(-std::abs(codeLength));
}

// Keeps the data pointer without copying, so the loaded file must stay in memory as long as
// questions are read from it. The offset table is owned here and replaced on each call.
void QuestionOffsetsBuild(QuestionFile* file, const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint32_t> offsets;
  file->data = data;
  file->size = size;
  file->count = QuestionOffsets(data, size, &offsets);
  delete[] file->offsets;
  file->offsets = new std::uint32_t[offsets.size()];
  if (file->offsets) std::memcpy(file->offsets, offsets.data(), offsets.size() * sizeof offsets[0]);
  // Offsets count from the first record, which follows the 16-bit count.
  file->first = size >= 2 ? data + 2 : data;
}

void QuestionFilesLoad() {
  std::int32_t size = 0;
  // A file that fails to load is passed on with size 0. Its count is then 0, and ReadRecord
  // answers every number with the empty record.
  const void* normal = vlibDataLoadPointer("remix.cmp", &size);
  QuestionOffsetsBuild(&normalQuestions, static_cast<const std::uint8_t*>(normal),
                       normal ? std::size_t(size) : 0);
  size = 0;
  const void* attack = vlibDataLoadPointer("attack.cmp", &size);
  QuestionOffsetsBuild(&attackQuestions, static_cast<const std::uint8_t*>(attack),
                       attack ? std::size_t(size) : 0);
}

namespace {

// Reads record n of a file into the reader (the reader's width and depth set by the caller); a
// number outside the file decodes as the empty record.
void ReadRecord(const QuestionFile& file, int n, Question* reader) {
  reader->cellCount = std::int16_t(reader->width * reader->depth);
  if (!file.data || n < 0 || n >= file.count || !file.offsets) {
    reader->codeLength = 0;
    // No bytes available decodes as all normal cubes with a standard of 1, so the caller still
    // gets a playable grid.
    reader->Decode(nullptr, 0);
    return;
  }
  const std::size_t at = file.offsets[n];
  // Cannot wrap below zero: a count above 0 means the file was long enough for its two-byte
  // header.
  const std::size_t body = file.size - 2;
  const std::uint8_t* record = file.first + at;
  // The length byte is signed, negative for a raw record, and counts itself; hence the 1 taken
  // off.
  reader->codeLength = std::int8_t(std::int8_t(record[0]) - 1);
  reader->Decode(record, at < body ? body - at : 0);
}

}  // namespace

// Relies on stage->questionNumber being a number in the whole file and on the section being the
// one it was drawn from, because the depth comes from the section.
void QuestionTake(Stage* stage, int mirror) {
  Question& q = stage->question;
  q.width = std::int8_t(stage->width);
  q.depth = std::int8_t(stage->section ? stage->section->depth : 0);
  ReadRecord(normalQuestions, stage->questionNumber, &q);
  // Mirroring is for a single player outside demo mode 1. With more players the flag is ignored
  // and the grids stay as stored.
  if (playerCount == 1 && demoMode != 1 && mirror) {
    for (int r = 0; r < q.depth; ++r) {
      std::uint8_t* row = q.grid + r * q.width;
      // Swaps the ends inwards: width 5 exchanges cells 0 and 4, then 1 and 3, and leaves the
      // middle cell alone.
      for (int j = 0; j < q.width / 2; ++j) std::swap(row[j], row[q.width - 1 - j]);
    }
  }
}

void QuestionReadAttack(Question* reader, int question) {
  // Question 37 takes its width and depth from class 3 but is still record 37 of the file, as
  // records are numbered across all classes.
  const int c = question / 10;
  reader->width = std::int8_t(reader->ClassWidth(c));
  reader->depth = std::int8_t(reader->ClassDepth(c));
  ReadRecord(attackQuestions, question, reader);
}

// ---- Answer files -------------------------------------------------------------------------------

std::uint32_t SwapAnswerBits(std::uint32_t word) {
  // Bits 8 and 10 move up one place and bits 9 and 11 move down, so 0x1900 becomes 0x1600. Other
  // bits stay, and a second call restores the word.
  const std::uint32_t low = word & 0x500, high = word & 0xA00;
  return (word & ~0xF00u) | low << 1 | high >> 1;
}

namespace {
// Little-endian. The top byte is widened to unsigned before its shift so that it cannot run into
// an int's sign bit.
std::uint32_t Word(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
}  // namespace

int CubistAnswerRecords(const std::uint8_t* data, std::size_t size, vlibPadPublished* out, int room) {
  // Records are 16 bytes and a partial one at the end is dropped: 40 bytes give 2. Entries beyond
  // the file are emptied below, so an older, longer replay cannot show through.
  const int records = std::min<int>(int(size / 16), room);
  for (int i = records; i < room; ++i) out[i] = vlibPadPublished{};
  for (int i = 0; i < records; ++i) {
    const std::uint8_t* r = data + i * 16;
    out[i].held = SwapAnswerBits(Word(r));
    out[i].pressed = SwapAnswerBits(Word(r + 4));
    out[i].released = SwapAnswerBits(Word(r + 8));
    // The file holds no repeat word, so a replay repeats only on the frames where a button is
    // pressed.
    out[i].repeat = out[i].pressed;
    out[i].analog = r[12] | r[13] << 8;
  }
  return records;
}

void question_100attack_ans(int number) {
  char dir[96], name[24];
  std::snprintf(dir, sizeof dir, "%scubist_ans/", "disc0:/PSP_GAME/USRDIR/cubist/data/");
  // The directory setting applies to later loads too, so it has to be put back before returning.
  vlibSetDataDir(dir);
  std::snprintf(name, sizeof name, "ANS%03d.DAT", number);
  std::int32_t size = 0;
  const void* data = vlibDataLoadPointer(name, &size);
  CubistAnswerRecords(static_cast<const std::uint8_t*>(data), data ? std::size_t(size) : 0, replayPads, 3600);
  // Comes after the records have been unpacked into replayPads; nothing points into the file any
  // more.
  vlibDataUnload(vlibDataFind(name, 0));
  vlibSetDataDir("disc0:/PSP_GAME/USRDIR/cubist/data/");
}

// ---- Row loss -------------------------------------------------------------------------------------

namespace {
constexpr float kDegree = 3.14159265f / 180.0f;
bool IsLocal(const Stage* s) { return gApp && s->playerIndex == gApp->localPlayer; }
}  // namespace

void Falldown1p::Drop() {
  Stage* s = stage;
  // One row at a time: a drop asked for during a fall, or with no rows left, does nothing.
  // StageWaveFinishedCheck enables the task that runs Step.
  if (s->falling || s->rows == 0) return;
  s->falling = 1;
  // Lowered before the cells are addressed, so that rows now indexes the lost row. With firstCell
  // 24, width 4 and 10 rows left, cells 64 to 67 are cleared.
  --s->rows;
  if (IsLocal(s)) cubist_v3d_floor_border(s->width, ++floorGateCount);
  // Rows extend towards lower z from the back edge, so losing one moves the front edge up by a row
  // of 100.
  s->zFront += 100;
  s->fallOffset += 100;
  cubist_v3d_stage_mesh_pos(0, s->playerIndex, 0, 0, s->zFront + 2550);
  const int first = s->firstCell + s->rows * s->width;
  for (int i = first; i < first + s->width && i < 1000; ++i) {
    if (i < 0) continue;
    // The player's mark lay on the lost row. Without this reset it would point at an emptied cell.
    if (s->cells[i][0] == 1) s->player->markedCell = -1;
    if (s->cells[i][0] != 0) {
      s->cells[i][0] = 0;
      s->cells[i][2] = 0;
    }
  }
  spinX = spinY = speed = fallen = 0;
  // Five levels of one piece per column; the widest stage, 9, just reaches 45.
  pieceCount = std::min(45, 5 * s->width);
  // Centres the row on x = 0: width 5 starts at -200 and ends at 200, width 4 starts at -150 and
  // ends at 150.
  const float firstX = (s->width % 2) ? -(s->width / 2) * 100.0f : -(s->width / 2) * 100.0f + 50;
  for (int i = 0; i < pieceCount; ++i) {
    pieces[i] = Piece{firstX + float(i % s->width) * 100, float(i / s->width) * 100, s->zFront, 0};
    turns[i] = Turn{float(i) * kDegree, 0, 0, 0};
  }
  cubist_v3d_drop_efe_pos(s->playerIndex, s->width, s->width * 50.0f - 50, pieces[0].z + 100);
  cubist_v3d_drop_efe_play(s->playerIndex);
  title_se_play(13, s->playerIndex);
}

void Falldown1p::Step() {
  Stage* s = stage;
  // The fall ends after 1200 units when the player's y is 0 and runs far longer otherwise.
  const float end = s->player->y == 0 ? 1200.0f : 160200.0f;
  // Closing happens on the call after the end is reached, since that earlier call still had to
  // hide the mesh. Clearing falling permits the next Drop.
  if (fallen >= end) {
    s->falling = 0;
    s->fallOffset = 0;
    s->updateTasks[kTaskRowLoss].enable = 0;
    // The burst has long ended; left in the world it would stay over the lost row.
    cubist_v3d_drop_efe_remove(s->playerIndex);
    return;
  }
  if (fallen >= 100) {
    s->fallOffset = 0;
    if (IsLocal(s)) ++camera.shakeIndex;
  } else if (IsLocal(s)) {
    camera.shakeIndex = 0;
  }
  // A slow start of about twenty calls at 0.01 each, then one unit more per call up to 100.
  speed = speed < 0.2f ? speed + 0.01f : std::min(100.0f, speed + 1.0f);
  for (int i = 0; i < pieceCount; ++i) {
    pieces[i].y += speed;
    turns[i].tilt += kDegree;
  }
  // Piece 0 starts at y = 0, so its height is the distance fallen. Without pieces the distance is
  // summed directly.
  fallen = pieceCount > 0 ? pieces[0].y : fallen + speed;
  s->player->fallY = fallen - 100;
  spinX += 0.03f;
  spinY += 0.02f;
  if (spinX >= 6.28f) spinX = 0;
  if (spinY >= 6.28f) spinY = 0;
  if (fallen >= end) cubist_v3d_stage_mesh_hide(1, s->playerIndex);
  else if (playerCount == 1 && s->player->y >= 1000) cubist_v3d_stage_mesh_pos(1, s->playerIndex, 0, -100000, s->zFront);
  else cubist_v3d_stage_mesh_pos(1, s->playerIndex, 0, fallen, s->zFront);
  for (int i = 0; i < pieceCount; ++i) {
    if (pieces[i].y >= end) continue;
    const int column = i % std::max<int>(1, s->width), level = i / std::max<int>(1, s->width);
    // Signs alternate like a chessboard: column 0 of level 0 gets -4 degrees and column 1 gets 4.
    // This replaces the tilt added above for pieces still short of the end.
    turns[i].tilt = ((column + level) % 2 ? 4 : -4) * kDegree;
    turns[i].turn = ((column + level) % 2 ? 2 : -2) * kDegree;
  }
}
