// Stage progression: the rise of a section's rows, the check when a wave has emptied with its
// clear bonus, the row a clean clear adds, the section step with the stage clear, the game-over
// move, the end of a game with its records, and the marks of the field.
#include <algorithm>
#include <cstring>

#include "games/cubist/game/cubist_game.h"
#include "games/cubist/hud/cubist_display.h"
#include "games/cubist/hud/cubist_hud.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/sound/cubist_sound.h"
#include "games/cubist/stage/cubist_stage.h"
#include "games/cubist/view/cubist_v3d.h"
#include "sound/engine/vxsoundpsp.h"

namespace {

// Attack questions below 71 whose replay starts at frame 0 instead of 40; from 71 on they start at
// 0 anyway.
constexpr int kReplayFromStart[] = {1, 7, 9, 11, 17, 25, 28, 32, 33, 36, 45, 55, 67, 70};

bool IsLocal(const Stage* s) { return gApp && s->playerIndex == gApp->localPlayer; }
int Mode() { return gApp ? gApp->playMode : 0; }

void TakeSection(Stage* s, bool repeat) {
  // A repeat keeps the section and only raises it again.
  if (!repeat) {
    ++s->sectionIndex;
    s->section = &s->stageKinds[s->stageKind].sections[s->sectionIndex];
  }
  ++s->sectionsTaken;
  s->stageState = 2;
  s->questionNumber = std::int16_t(s->section->firstQuestion - 1);
  s->escapedCubes = 0;
  s->sectionLeft = std::uint8_t(s->section->count);
  s->risenRows = 0;
  CubeWave* w = s->wave;
  w->firstRowCell = w->rowsRolled = w->width = w->depth = w->cubeCount = 0;
  // The rise runs alone: StageTasksIdle stops the question, wave and finish tasks but not this
  // one, and StageSectionInPlay brings the flow back.
  s->updateTasks[kTaskSectionRise].enable = 1;
  StageTasksIdle(s);
  s->riseStep = 0;
}

// One step of the stage clear; true when it has finished.
bool ClearSequence(Stage* s) {
  // Holds the sequence at its first frame until the bonus banner has gone.
  if (bonusKind != 0 && s->clearFrames < 2) return false;
  // The whole sequence is timed by this count, one per call, so each equality below fires once.
  const int f = ++s->clearFrames;
  if (f == 2) {
    cubist_v3d_backdrop_extension(1);
    camera.pullActive = 1;
    vlibSoundBgmStop();
  }
  if (f == 32) title_jingle_play(1);
  if (f == 37) {
    captionCode = 9;
    captionFrames = 72;
    letterWidth = 16;
    letterShift = 0;
    camera.panActive = 1;
    camera.panX = 0;
    camera.pushZ = 0;
  }
  // Both ends count, so the lift covers 61 frames and totals 1220.
  if (f >= 37 && f <= 97) camera.liftY += 20;
  if (f == 119) {
    captionCode = 7;
    captionFrames = 113;
  }
  if (f >= 139) camera.pushZ -= 5;
  if (f == 182) vlibSoundBgmStop();
  if (f == 195) {
    fadeState = 11;
    fadeLevel = 0;
    // Clearing kind 8 finishes the game. The score is settled and recorded here, and
    // StageSectionStep sees result 10 and goes no further.
    if (s->stageKind == 8) {
      gameResult = 10;
      CubistScoreCounters(s->scoreRecord, s);
      CubistScoreCompute(s->scoreRecord, s);
      s->intelligence = std::uint32_t(Get(s->scoreRecord));
      gameOverValue = int(s->intelligence);
      intelligenceShown = gameOverValue;
      newRecordStage = StageRecordStage(s->score, saveRecord.speedSetting, int(s->intelligence),
                                        perfectCount[gApp ? gApp->localPlayer % 3 : 0]);
    }
  }
  if (f > 195) {
    fadeLevel = std::min(1.0f, fadeLevel + 0.1f);
    if (fadeLevel >= 1.0f) {
      cubist_v3d_backdrop_extension(0);
      camera.pullActive = 0;
      camera.pull = 0;
    }
  }
  // The fade is complete a few frames before 210, so the change to the next stage takes place
  // unseen.
  if (f < 210) return false;
  s->clearFrames = 0;
  camera.panActive = 0;
  if (s->stageKind < 9) saveRecord.highestStage = std::max<int>(saveRecord.highestStage, s->stageKind + 1);
  return true;
}

void MoveOn(Stage* s) {
  if (Mode() == 0 && s->notFirstStage == 1) {
    s->updateTasks[kTaskPlayerStep].enable = 0;
    s->drawTasks[kDrawPlayer].enable = 0;
  }
  s->notFirstStage = 1;
  // Has to come before TakeSection, which reads the new kind and the section index that NextStage
  // resets.
  s->NextStage();
  TakeSection(s, false);
}

int CaptionFramesOfStage(int kind) {
  if (kind == 0) return 84;
  if (kind == 1 || kind == 2 || kind == 8) return 90;
  return 120;
}

// Enters a key into a list of 100 keys; returns the 1-based place or 199.
template <typename Entry, typename Key>
int EnterRecord(Entry* list, const Entry& entry, Key key) {
  // A score of 0 is never entered, even into an empty list.
  if (entry.score == 0) return 199;
  const std::uint64_t k = key(entry);
  // Searches upwards from the last place and passes equal keys, so a new result ranks above an
  // older equal one.
  int at = 100;
  while (at > 0 && key(list[at - 1]) <= k) --at;
  if (at >= 100) return 199;
  // Shifts the lower entries down and drops the last. For place 100, at is 99 and nothing is
  // moved.
  std::memmove(list + at + 1, list + at, sizeof(Entry) * std::size_t(99 - at));
  list[at] = entry;
  return at + 1;
}

}  // namespace

void StageClearCells(Stage* s) {
  std::memset(s->cells, 0, sizeof s->cells);
  // The mark index refers to a cell just cleared, so it is dropped along with the cells.
  if (s->player) s->player->markedCell = -1;
}

void StageTasksIdle(Stage* s) {
  s->drawTasks[kDrawWave].enable = 0;
  s->updateTasks[kTaskWaveFinished].enable = 0;
  s->updateTasks[kTaskQuestionFlow].enable = 0;
  s->updateTasks[kTaskWaveStep].enable = 0;
}

bool StageReadyForQuestion(const Stage* s) {
  if (Mode() == 1) return true;
  // In mode 0 the next question of the same rise does not wait for rows still falling.
  if (Mode() == 0 && s->risenRows > 0) return true;
  // A penalty row is still owed and has yet to start falling. Letting the question in now would
  // lose the row under it.
  if (s->escapedCubes < s->widthCopy && s->forbiddenPenalty > 0) return false;
  return s->updateTasks[kTaskRowLoss].enable == 0;
}

bool StageAtListEnd() {
  // Stage 0 answers for all players.
  const Stage* s0 = gApp ? gApp->stages[0] : nullptr;
  if (!s0 || s0->risenRows > 0 || !s0->section) return false;
  return s0->section[1].classIndex == -1;
}

void StageSectionStep(Stage* s) {
  s->sectionsAdvanced = 0;
  // The placeholder a stage starts on is not part of a kind's list.
  const bool started = s->sectionIndex != 255;
  const bool atEnd = s->section[1].classIndex == -1;
  if (Mode() == 1) {
    // The placeholder counts as an end, so the first call enters the attack kind.
    if (atEnd) {
      s->NextStage();
    }
    TakeSection(s, false);
    return;
  }
  if (!atEnd) {
    TakeSection(s, false);
    return;
  }
  // Once the list has run out in mode 2, its last section is raised again and again. The started
  // test keeps the placeholder from being repeated after a restart.
  if (Mode() == 2 && s->listEndReached && started) {
    TakeSection(s, true);
    return;
  }
  stageInPlay = 0;
  s->inputLocked = 1;
  if (Mode() == 2) s->listEndReached = 1;
  // Before the first question there is nothing to clear, so a new game moves on at once.
  if (s->questionsStarted > 0) {
    if (Mode() == 0) {
      if (!ClearSequence(s)) return;
    } else {
      // Other modes just wait 120 calls, fading from the 105th.
      ++s->clearFrames;
      if (s->clearFrames == 105) {
        fadeState = 11;
        fadeLevel = 0;
      }
      if (s->clearFrames >= 105) fadeLevel = std::min(1.0f, fadeLevel + 0.1f);
      if (s->clearFrames < 120) return;
      s->clearFrames = 0;
    }
  }
  if (gameResult == 10) return;
  MoveOn(s);
}

void stage_MoveStageStart(Stage* s) {
  // Step 0 prepares, 1 raises row after row, 98 lets the last row settle and 99 hands over to
  // play.
  switch (s->riseStep) {
    case 0: {
      stageInPlay = 0;
      // Caption, fade and camera restart only with the first section of a kind; later rises happen
      // within running play.
      const bool firstOfKind = s->sectionIndex == 0;
      if (firstOfKind) s->inputLocked = 1;
      if (demoMode == 11) {
        demoMode = 1;
        captureFinishFrame = 20;
        const int q = chosenAttackStage;
        const bool fromStart = q >= 71 || std::find(std::begin(kReplayFromStart), std::end(kReplayFromStart), q) !=
                                              std::end(kReplayFromStart);
        demoFrame = fromStart ? 0 : 40;
      } else if (demoMode != 1) {
        captureFinishFrame = 30;
      }
      if (firstOfKind) {
        camera.distance = -1.0f;
        camera.depthOffset = -1.0f;
        fadeState = 11;
        fadeLevel = 1.0f;
        if (Mode() == 0) {
          captionCode = 13;
          captionFrames = CaptionFramesOfStage(s->stageKind);
          cubist_v3d_stage_mesh_pos(0, s->playerIndex, 0, 0, s->zFront + 2550);
        } else {
          captionCode = Mode() == 1 ? 6 : 5;
          captionFrames = 60;
        }
      }
      camera.pushZ = 0;
      camera.liftY = 0;
      StageClearCells(s);
      s->firstCell = 0;
      s->riseProgress = 0;
      std::memset(s->riseWords, 0, sizeof s->riseWords);
      int rows = 0;
      // Sums the rows up to the section that closes the rise. In kind 0 the first rise covers
      // three sections, and TakeNext later uses them one by one.
      for (const Section* sec = s->section; sec->classIndex != -1; ++sec) {
        rows += sec->rows;
        if (sec->continues == 0) break;
      }
      s->rowsToRise = rows;
      s->riseBase = -7777.0f;
      s->rowsRisen = 0;
      s->riseCounter = 0;
      title_se_play(12, s->playerIndex);
      s->risenRows = 0;
      s->riseStep = 1;
      break;
    }
    case 1: {
      if (camera.cameraMode != 105) cubist_v3d_set_camera_mode(103);
      fadeLevel = std::max(0.0f, fadeLevel - 0.1f);
      cubist_v3d_stage_mesh_pos(2, s->playerIndex, 0, float(100 - s->riseProgress), s->zBack + 2450);
      const float mesh3 = s->zBack + 2550;
      cubist_v3d_stage_mesh_pos(3, s->playerIndex, 0, 0, mesh3 >= 4550 ? 5000 : mesh3);
      // At 8 a call a row passes 99 on the 13th call, at 10 in the demo on the 10th.
      s->riseCounter += demoMode == 1 ? 10 : 8;
      if (s->riseCounter > 99) {
        s->riseCounter = 0;
        ++s->rowsRisen;
        if (s->rowsRisen < s->rowsToRise - 5) title_se_play(12, s->playerIndex);
        if (s->risenRows != 0) s->riseBase = s->zBack;
        ++s->risenRows;
        // Each risen row is taken from the platform and the back edge moves in by 100, so rows
        // plus risenRows stays the same. TakeNext gives the rows back.
        --s->rows;
        s->zBack -= 100;
        // The player may act again two rows before the rise is complete.
        if (s->rowsRisen + 2 == s->rowsToRise) s->inputLocked = 0;
        if (s->rowsRisen >= s->rowsToRise) s->riseStep = 98;
      }
      s->riseProgress = s->riseCounter;
      break;
    }
    case 98:
      cubist_v3d_stage_mesh_pos(2, s->playerIndex, 0, 0, s->zBack + 2550);
      cubist_v3d_stage_mesh_hide(3, s->playerIndex);
      // Starts from 0, since the counter was cleared with the last row, so this lasts ten calls.
      s->riseProgress += 10;
      if (s->riseProgress >= 100) {
        s->riseStep = 99;
        fadeState = 0;
        fadeLevel = 0;
      }
      break;
    case 99:
      s->risenRows = std::uint8_t(s->rowsToRise);
      // Field cells start after the risen rows: 9 rows of width 4 make cell 36 the first.
      s->firstCell = std::int16_t(s->risenRows * s->width);
      s->updateTasks[kTaskSectionRise].enable = 0;
      StageSectionInPlay(s);
      PlayerSetState(s->player, 0);
      s->savedFront = s->zFront;
      s->savedRows = s->rows;
      s->riseBase = -7777.0f;
      stageInPlay = 1;
      s->inputLocked = 0;
      break;
    default: break;
  }
}

void StageSectionInPlay(Stage* s) {
  s->stageState = 3;
  s->updateTasks[kTaskPlayerStep].enable = 1;
  PlayerSetIdle(s->player);
  s->updateTasks[kTaskQuestionFlow].enable = 1;
  s->waitFrames = 60;
  // No wave has started and none is live, so a flag left set would earn a bonus for nothing.
  s->wave->cleanWave = 0;
  // Attack games therefore lose no rows and give no clear bonus.
  if (Mode() != 1) s->updateTasks[kTaskWaveFinished].enable = 1;
}

void StageWaveFinishedCheck(Stage* s) {
  // Escaped cubes cost one row per stage width and go first; penalty rows wait until fewer than
  // that remain. At width 4, 9 escaped cubes cost two rows, one after the other, and leave 1.
  if (s->escapedCubes < s->widthCopy) {
    if (s->forbiddenPenalty > 0 && !s->falling) {
      s->falldown->Drop();
      --s->forbiddenPenalty;
    }
  } else if (!s->falling) {
    s->falldown->Drop();
    s->escapedCubes = std::uint8_t(s->escapedCubes - s->widthCopy);
  }
  // Drop only sets the fall up. This task moves it, and clears falling at its end.
  if (s->falling) s->updateTasks[kTaskRowLoss].enable = 1;
  CubeWave* w = s->wave;
  if (w->liveCount != 0 || !w->cleanWave || Mode() == 1 || s->falling) return;
  stageInPlay = 0;
  StageClearBonus(s);
  if (Mode() == 2) {
    // Mode 2 adds no row. Clearing the flag keeps the next call from giving the bonus again.
    w->cleanWave = 0;
    lastQuestionCleared = 1;
    return;
  }
  s->updateTasks[kTaskRowAdvance].enable = 1;
  // Off until StageRowAdvance has finished; otherwise the bonus would be given on every call while
  // the row slides in.
  s->updateTasks[kTaskWaveFinished].enable = 0;
  s->advanceFrames = 0;
  s->updateTasks[kTaskWaveStep].enable = 0;
  // The new row starts 3000 in front of the edge and slides towards it.
  s->advanceZ = std::int16_t(int(s->zFront - 3000));
}

void StageClearBonus(Stage* s) {
  const int t = s->wave->turns, standard = s->wave->standard;
  const int local = gApp ? gApp->localPlayer % 3 : 0;
  lastQuestionCleared = 100;
  int kind;
  // With a standard of 5, 6 turns give 2000 points, 5 give 10000 and 4 give 15000. The last two
  // also count as perfect.
  if (standard < t) {
    s->score += 2000;
    ++s->count2000;
    kind = 1;
  } else if (standard == t) {
    s->score += 10000;
    ++s->count10000;
    ++perfectCount[local];
    kind = 2;
  } else {
    s->score += 15000;
    ++s->count15000;
    ++perfectCount[local];
    kind = 3;
  }
  if (IsLocal(s) && captionCode != 4) cubist_hud_banner_start(kind);
  StageStartPullBack(s);
}

void StageStartPullBack(Stage*) {
  // A pull-back already under way is not restarted.
  if (camera.pullActive) return;
  if (Mode() == 0 || Mode() == 1) camera.pullActive = 1;
  camera.pullStep = 20;
  camera.pull = 0;
  camera.pullRefZ = gApp && gApp->stages[0] ? gApp->stages[0]->zFront : 0;
}

void StageRowAdvance(Stage* s) {
  const int target = int(s->zFront - 100);
  if (s->advanceZ < target) {
    // The way is 2900 units, so at 66 a call the row arrives on the 44th call. The min stops it
    // exactly at the edge.
    s->advanceZ = std::int16_t(std::min(target, s->advanceZ + 66));
    cubist_v3d_stage_mesh_pos(1, s->playerIndex, 0, 0, float(s->advanceZ + 100));
    if (s->advanceZ >= target) {
      title_se_play(6, s->playerIndex);
      cubist_v3d_stage_mesh_pos(0, s->playerIndex, 0, 0, s->zFront + 2450);
    }
  }
  s->advanceFrames = std::int16_t(s->advanceFrames + 2);
  // Two a call make 60 calls in all, so the row rests for a moment after arriving.
  if (s->advanceFrames < 120) return;
  // The platform grows to at most 50 rows, risen ones included.
  if (s->rows + s->risenRows < 50) {
    ++s->rows;
    s->zFront -= 100;
  }
  cubist_v3d_stage_mesh_hide(1, s->playerIndex);
  cubist_v3d_stage_mesh_pos(0, s->playerIndex, 0, 0, s->zFront + 2550);
  s->updateTasks[kTaskWaveFinished].enable = 1;
  s->updateTasks[kTaskRowAdvance].enable = 0;
  s->updateTasks[kTaskWaveStep].enable = 1;
  if (IsLocal(s)) cubist_v3d_floor_border(s->width, --floorGateCount);
  // The finish check runs again from here and would otherwise reward the same wave a second time.
  s->wave->cleanWave = 0;
}

void StageGameOverMove(Stage* s) {
  if (s->gameOverPending) {
    s->drawTasks[kDrawPlayer].enable = 0;
    s->gameOverPending = 0;
    // Mode 2 keeps running, as other players may still be in play.
    if (Mode() != 2 && gApp) gApp->running = 0;
  }
  if (Mode() == 2 && fadeLevel >= 1.0f) s->drawTasks[kDrawMarks].enable = 0;
}

void StageEndGame(Stage* s) {
  if (Mode() == 1) {
    s->stageState = 8;
  } else {
    // Passes the drawing of questions to player 1 when player 0 is out.
    if (s->playerIndex == 0) finalChooser = 1;
    // Scores and records are entered once per stage, however often the end is reported.
    if (s->endPending == 1) {
      s->endPending = 0;
      // The order counts: the counters feed the computation, and Get reads its result.
      CubistScoreCounters(s->scoreRecord, s);
      CubistScoreCompute(s->scoreRecord, s);
      s->intelligence = std::uint32_t(Get(s->scoreRecord));
      gameOverValue = int(s->intelligence);
      intelligenceShown = gameOverValue;
      if (winBannerFrames < 4) {
        captionCode = 4;
        captionFrames = 194;
      }
      const int local = gApp ? gApp->localPlayer % 3 : 0;
      if (Mode() == 0) {
        newRecordStage = StageRecordStage(s->score, saveRecord.speedSetting, int(s->intelligence), perfectCount[local]);
      } else {
        newRecordSurvival = StageRecordSurvival(s->score, s->stageKind + 4, playTime, perfectCount[local]);
        playerFinished[s->playerIndex] = 1;
        s->questionDone = 1;
        s->settleFrames = 0;
      }
      StageClearCells(s);
    }
    s->stageState = 8;
  }
  s->updateTasks[kTaskQuestionFlow].enable = 0;
  s->updateTasks[kTaskWaveFinished].enable = 0;
  s->updateTasks[kTaskSectionRise].enable = 0;
}

int StageRecordStage(std::uint32_t score, int speed, int intelligence, int perfect) {
  const StageRecordEntry entry{std::min<std::uint32_t>(score, 99999999), speed, std::min(intelligence, 999),
                               std::min(perfect, 999)};
  lastResult[0] = int(entry.score);
  lastResult[1] = entry.intelligence;
  lastResult[3] = entry.perfect;
  // The key is score x 10 + perfect, so 10000 points with 3 perfect clears give 100003. From 10
  // perfect clears on, they outweigh a point of score.
  return EnterRecord(saveRecord.stageRecords, entry,
                     [](const StageRecordEntry& e) { return std::uint64_t(e.score) * 10 + std::uint64_t(e.perfect); });
}

int StageRecordSurvival(std::uint32_t score, int stage, int time, int perfect) {
  const SurvivalRecordEntry entry{std::min<std::uint32_t>(score, 99999999), stage, time, std::min(perfect, 999)};
  lastResult[0] = int(entry.score);
  lastResult[3] = entry.perfect;
  lastResult[4] = time;
  return EnterRecord(saveRecord.survivalRecords, entry,
                     [](const SurvivalRecordEntry& e) { return std::uint64_t(e.score) * 10 + std::uint64_t(e.perfect); });
}

void StageDrawMarks(Stage* s) {
  int red = 0, green = 0;
  bool blue = false;
  // Stops at the front edge or at the end of the 1000 cells, whichever comes first.
  const int end = std::min(1000, s->firstCell + s->width * s->rows);
  for (int i = std::max<int>(0, s->firstCell); i < end; ++i) {
    std::uint8_t* c = s->cells[i];
    const int row = (i - s->firstCell) / std::max<int>(1, s->width), column = (i - s->firstCell) % std::max<int>(1, s->width);
    // Row 0 lies at the back edge and each later row 100 nearer the front, in step with the cell
    // order.
    const float x = s->xMin + 100.0f * float(column), z = s->zBack - 100.0f * float(row);
    if (c[0] == 1) {
      cubist_v3d_mark_blue(s->playerIndex, x, z);
      blue = true;
    } else if ((c[0] == 2 || c[0] == 5) && red < 150) {
      cubist_v3d_mark_red(s->playerIndex, red++, x, z);
    } else if (c[0] == 3 && green < 150) {
      cubist_v3d_mark_green(s->playerIndex, green++, x, z);
    }
    // Counts the calls since the mark was set and stops at 16; a 0 means no count is running.
    if (c[2] != 0 && c[2] < 16) ++c[2];
  }
  // The tables hold 50 marks of each colour; the hide starts where the placed ones end.
  cubist_v3d_marks_hide(s->playerIndex, blue ? 0 : 1, std::min(red, 50), std::min(green, 50));
}
