// The opening movie mode (kind 9): the movie plays until it ends or a button skips it, then the
// title select follows.
#include "engine/movie/vlibmpeg.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/app/services.h"
#include "games/dicer/screens/standins.h"

namespace {

const char kOpeningMovie[] = "disc0:/PSP_GAME/USRDIR/dicer/pspdata/movie/dicer_opening.pmf";
constexpr int kMoviePlaying = 2;

void MovieStart() {
  vlibMpegStart(kOpeningMovie, 1, 0, 1);
  moviePlaying = 1;
}

void MovieLeave() {
  nextModeKind = kModeTitle;
  movieEnded = 1;
  titleStepWord = 1;
  MODEchange();
}

void MovieStep() {
  if (playerPads[0].pressed & (kPadStart | kPadCircle | kPadCross)) {
    sePlay(0);
    MovieLeave();
    return;
  }
  if (vlibMpegGetState() == kMoviePlaying) return;
  MovieLeave();
}

void MovieExit() {
  moviePlaying = 0;
  vlibMpegUpdate();
}

}  // namespace

void MovieInitMode() {
  ModeRecord& r = modeRecords[kModeMovie];
  ModeRecordFill(&r, 7, 7, 1, 1, 0);
  r.cameraPreset = 6;
  r.subMenuInit = MovieStart;
  r.subMenu = MovieStep;
  r.exit = MovieExit;
  bgmStop();
}
