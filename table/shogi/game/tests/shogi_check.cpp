// Writes the input scripts of the shogi module's headless runs and checks what a run left: the
// logged records replayed as legal moves from the start, the end record last, the save's bytes
// and the screen probes.
//
//   shogi_check script FORM        the input script of a run (FirstStart, WholeGame, Thinking,
//                                  Questions, Suspend, Resume)
//   shogi_check shots Questions    the frames the questions' run is to take screenshots at
//   shogi_check FORM DIR           checks the run in DIR (log.txt, shot-*.png, ms/); exit status:
//                                  the number of failures
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "table/shogi/engine/move_gen.h"
#include "table/shogi/engine/shogi_engine.h"
#include "table/shogi/engine/shogi_text.h"
#include "table/shogi/game/match_scene.h"
#include "tools/contact_sheet/contact_sheet.h"
#include "tools/headless/run_check.h"
#include "tools/pictures/png_reader.h"

namespace {

using shogi::MatchScene;

// Only failures are printed, each saying what went wrong.
using headless::check;

// ---- Scripts ------------------------------------------------------------------------------------

struct Script {
  std::string text = "answer message ok\n";
  int frame = 0;
  void At(int f, const char* button) { text += std::to_string(f) + " pad " + button + "\n"; }
  // Presses, two frames apart, from the current frame.
  void Press(const std::vector<const char*>& buttons) {
    for (const char* b : buttons) {
      At(frame, b);
      frame += 2;
    }
  }
  // Presses, twenty frames apart (time for the screen to answer each), from the current frame.
  void Spaced(const std::vector<const char*>& buttons) {
    for (const char* b : buttons) {
      At(frame, b);
      frame += 20;
    }
  }
  void Repeat(const char* button, int times) {
    for (int i = 0; i < times; ++i) Press({button});
  }
};

// Circle on every kind in hand and every square of the board. The cursor enters the hand column
// only while a piece is in hand, on the topmost kind, and moves there between the kinds held;
// each board row is swept from the right, so that a press a panel swallowed or the hand column
// refused does not shift the rest of the sweep.
void Sweep(Script& s, int until) {
  while (s.frame < until) {
    s.Repeat("left", 9);
    for (int i = 0; i < 7; ++i) s.Press({"circle", "down"});
    for (int row = 0; row < 9; ++row) {
      s.Repeat("right", 9);
      s.Repeat("up", 8);
      s.Repeat("down", row);
      for (int c = 0; c < 9; ++c) s.Press({"circle", "left"});
    }
  }
}

// The title's first item, then a custom game against the first opponent (level 1) with the
// first character, the options as they come.
void CustomGame(Script& s) {
  s.frame = 300;
  s.Press({"circle"});
  s.frame = 500;
  for (const char* b : {"down", "circle", "circle", "circle", "circle", "circle"}) {
    s.Press({b});
    s.frame += 18;
  }
}

// The pause menu's second item (resign), "yes"; the result panel shows.
void Resign(Script& s) {
  s.Press({"cross"});
  s.frame += 20;
  s.Press({"start"});
  s.frame += 20;
  for (const char* b : {"down", "circle", "left", "circle"}) {
    s.Press({b});
    s.frame += 20;
  }
  s.frame += 200;
}

// On the result panel: its first item reviews the record from the start, kReviewed records on
// (held long enough for screenshots), cross goes back to the panel, and its second item leaves.
constexpr int kReviewed = 3;
void ReviewThenLeave(Script& s) {
  s.Press({"left"});
  s.frame += 20;
  s.Press({"circle"});
  s.frame += 20;
  s.Repeat("down", kReviewed);
  s.frame += 150;
  s.Press({"cross"});
  s.frame += 20;
  s.Press({"right"});
  s.frame += 20;
  s.Press({"circle"});
}

constexpr int kWholeGameSweepEnd = 7000, kSuspendSweepEnd = 2200, kResumeSweepEnd = 2200;
// The whole game's resignation, after the sweep: its pause menu is open at the screenshot of frame
// 13050 and its result and review fall among those run_game.cmake takes every 50 frames from 13200.
constexpr int kWholeGameResign = 13000;
// The screens of the whole game on the module's contact sheet, by screenshot frame.
struct SheetShot {
  int frame;
  const char* name;
};
constexpr SheetShot kSheetShots[] = {{250, "1 title"},  {2250, "2 a piece held"}, {4250, "3 the game"},
                                     {13050, "4 pause menu"}, {13250, "5 result"}, {13450, "6 review"}};
// The suspended game's menu opens after the sweep has ended, and its review is on screen at the
// screenshot (run_game.cmake takes it).
constexpr int kSuspendMenuFrame = 3000, kSuspendReviewShot = 3150;
// The computer's first think runs from about frame 745 to 805: R is held in these frames, and
// run_game.cmake's screenshots are taken at 750 (shown) and 800 (hidden).
constexpr int kHideFirst[2] = {770, 775}, kHideSecond[2] = {796, 802};
constexpr int kThinkShown = 750, kThinkHidden = 800;

// The questions' run: the player's first and second moves, the frames at which the take-back,
// quit and resign questions stand open (run_game.cmake takes the screenshots main() names), a pawn picked up and carried (shown at kCarried), put back (kPutBack) and
// moved (the computer has replied by kMoved), the take-back answered "yes" and asked again
// (kTakeBackAgain), and the resignation answered "yes".
constexpr int kQuestionsFirstMove = 800, kTakeBackAsked = 1000, kQuestionsSecondMove = 1300, kQuitAsked = 1500,
              kResignAsked = 1700, kCarried = 1900, kPutBack = 1950, kMoved = 2100, kQuestionsYes = 2150,
              kTakeBackAgain = 2250, kQuestionsResult = 2450;
// The questions' screens on the module's contact sheet, after the whole game's (run_game.cmake
// copies the questions' run's screenshots into the whole game's folder "questions").
constexpr SheetShot kQuestionSheetShots[] = {
    {kTakeBackAsked, "7 take-back question"}, {kQuitAsked + 50, "8 quit question, yes lit"}, {kCarried, "9 a pawn carried"}};

// Opens a question with `buttons` so that it stands open at frame `asked` with "no" lit, lights
// "yes" with left by asked + 50, then answers "no": right lights it and circle, the next frame,
// answers it.
void AskThenAnswerNo(Script& s, int asked, const std::vector<const char*>& buttons) {
  s.frame = asked - 20 * static_cast<int>(buttons.size()) - 10;
  s.Spaced(buttons);
  s.frame = asked + 40;
  s.Spaced({"left"});
  s.At(s.frame, "right");
  s.At(s.frame + 1, "circle");
  s.frame += 3;
}

std::string ScriptFor(const std::string& form) {
  Script s;
  if (form == "FirstStart") {
    // The auto-save notice is answered. Two steps down pass the continue item that is not offered
    // and open the help; its second page; back on the title, the last item.
    s.frame = 300;
    s.Repeat("down", 2);
    s.Press({"circle"});
    s.frame = 620;
    s.Press({"down"});
    s.frame = 720;
    s.Press({"cross"});
    s.frame = 1100;
    s.Repeat("down", 3);
    s.frame = 1150;
    s.Press({"circle"});
  } else if (form == "WholeGame") {
    CustomGame(s);
    Sweep(s, kWholeGameSweepEnd);
    s.frame = kWholeGameResign;
    Resign(s);
    ReviewThenLeave(s);
  } else if (form == "Thinking") {
    // A custom game played second: the computer thinks first, while R hides its box twice.
    s.frame = 300;
    s.Press({"circle"});
    s.frame = 500;
    for (const char* b : {"down", "circle", "circle", "circle", "right", "circle", "circle"}) {
      s.Press({b});
      s.frame += 18;
    }
    for (const int* window : {kHideFirst, kHideSecond})
      s.text += std::to_string(window[0]) + "-" + std::to_string(window[1]) + " pad rtrigger\n";
  } else if (form == "Suspend") {
    CustomGame(s);
    Sweep(s, kSuspendSweepEnd);
    // The selection put back; the menu's first item reviews the game so far, kReviewed records
    // on, held over the screenshot; back on the menu, its third item suspends.
    s.frame = kSuspendMenuFrame;
    s.Press({"cross"});
    s.frame += 20;
    s.Press({"start"});
    s.frame += 20;
    s.Press({"circle"});
    s.frame += 20;
    s.Repeat("down", kReviewed);
    s.frame = kSuspendReviewShot + 50;
    s.Press({"cross"});
    s.frame += 20;
    s.Repeat("down", 2);
    s.frame += 20;
    s.Press({"circle"});
  } else if (form == "Questions") {
    // The pawn in front of the king one square on; the take-back question asked and answered as
    // its cursor shows: left lights "yes", right lights "no" and circle the frame after answers
    // "no". The pawn one more square on; the pause menu's quit and resign questions answered "no"
    // the same way. A pawn carried, put back and moved; then the take-back answered "yes", asked
    // again with one fewer left, and the resignation answered "yes".
    CustomGame(s);
    s.frame = kQuestionsFirstMove;
    s.Press({"down", "down", "circle", "up", "circle"});
    AskThenAnswerNo(s, kTakeBackAsked, {"triangle"});
    s.frame = kQuestionsSecondMove;
    s.Press({"circle", "up", "circle"});
    AskThenAnswerNo(s, kQuitAsked, {"start", "down", "down", "down", "circle"});
    AskThenAnswerNo(s, kResignAsked, {"up", "up", "circle"});
    s.frame += 20;
    s.Press({"cross"});
    // From the square the second move went to, to the pawn of file 6: picked up and carried one
    // square up, put back with cross (the cursor returns to it), then moved there.
    s.frame = kCarried - 100;
    s.Spaced({"left", "down", "down", "circle", "up"});
    s.frame = kPutBack - 30;
    s.Spaced({"cross"});
    s.frame = kPutBack + 20;
    s.Spaced({"circle", "up", "circle"});
    s.frame = kQuestionsYes;
    s.Spaced({"triangle", "left", "circle"});
    // The take-back question again, with one take-back fewer left, answered with cross.
    s.frame = kTakeBackAgain - 30;
    s.Spaced({"triangle"});
    s.frame = kTakeBackAgain + 20;
    s.Spaced({"cross", "start", "down", "circle", "left", "circle"});
  } else {  // Resume: continue is the title's third item
    s.frame = 300;
    s.Repeat("down", 2);
    s.frame = 360;
    s.Press({"circle"});
    s.frame = 700;
    Sweep(s, kResumeSweepEnd);
    Resign(s);
    s.Press({"circle"});
  }
  return s.text;
}

// ---- Checks -------------------------------------------------------------------------------------

struct Record {
  int number = 0;
  std::string csa;
  int clocks[2] = {0, 0};
};

std::vector<Record> Records(const std::string& log) {
  std::vector<Record> records;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    Record r;
    char csa[32];
    if (std::sscanf(line.c_str(), "shogi: record %d %31s clocks %d %d", &r.number, csa, &r.clocks[0], &r.clocks[1]) == 4) {
      r.csa = csa;
      records.push_back(r);
    }
  }
  return records;
}

// The list's row for a record: its number, the mover's mark, and the destination's file and row
// with the piece's name (promoted when it was) and "成" for a promotion, or "投了".
std::string ListRow(int index, const shogi::ShogiMove* move) {
  static const char* const kWide[10] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
  static const char* const kRows[9] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
  static const char* const kNames[2][8] = {{"王", "飛", "角", "金", "銀", "桂", "香", "歩"},
                                           {"王", "龍", "馬", "金", "全", "圭", "杏", "と"}};
  char number[16];
  std::snprintf(number, sizeof number, "%03d", index + 1);
  std::string row = std::string(number) + (index % 2 ? "△" : "▲");
  if (!move) return row + "投了";
  row += std::string(kWide[shogi::FileOf(move->to)]) + kRows[shogi::RowOf(move->to)] + kNames[move->wasPromoted][move->kind];
  return move->promote && !move->wasPromoted ? row + "成" : row;
}

std::vector<std::string> ListRows(const std::string& log) {
  std::vector<std::string> rows;
  std::istringstream lines(log);
  std::string line;
  const std::string head = "shogi: list row ";
  while (std::getline(lines, line))
    if (line.compare(0, head.size(), head) == 0) rows.push_back(line.substr(head.size()));
  return rows;
}

// Replays the records from the even start: each a legal move there, the end record last. `rows`
// gets each record's row of the list.
void Replay(const std::vector<Record>& records, std::vector<std::string>* rows = nullptr) {
  check(!records.empty(), "no record was logged");
  auto engine = std::make_unique<shogi::ShogiEngine>();
  engine->SetupHandicap(0, 0);
  shogi::ShogiPosition& p = engine->position;
  for (size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    check(r.number == static_cast<int>(i) + 1, "record " + std::to_string(r.number) + " out of order");
    if (r.csa[0] == '%') {
      check(i + 1 == records.size(), "the end record " + r.csa + " is not the last");
      if (rows) rows->push_back(ListRow(static_cast<int>(i), nullptr));
      continue;
    }
    auto list = std::make_unique<shogi::MoveList>();
    shogi::MoveGen::LegalMoves(*list, p);
    bool played = false;
    for (int m = 0; m < list->count && !played; ++m) {
      std::string text;
      shogi::ShogiText::CsaRecord(text, list->moves[m]);
      if (text != r.csa) continue;
      if (rows) rows->push_back(ListRow(static_cast<int>(i), &list->moves[m]));
      shogi::MakeMove(p, list->moves[m], 1);
      played = true;
    }
    check(played, "record " + std::to_string(r.number) + " " + r.csa + " is no legal move");
    if (!played) return;
  }
  check(!records.empty() && records.back().csa[0] == '%', "the game has no end record");
}

bool Probe(const tools::pictures::PngPicture& shot, int x, int y, uint32_t abgr) { return shot.At(x, y) == abgr; }

// The screenshots of the run (shot-FRAME.png), in frame order.
std::vector<tools::pictures::PngPicture> Shots(const std::string& dir, int last) {
  std::vector<tools::pictures::PngPicture> shots;
  for (int f = 0; f <= last; f += 50) {
    tools::pictures::PngPicture shot;
    if (tools::pictures::readPng(dir + "/shot-" + std::to_string(f) + ".png", &shot)) shots.push_back(shot);
  }
  return shots;
}

// The board, its grid, a selected piece's squares and the result panel framed in white.
void MatchProbes(const std::string& dir) {
  bool board = false, reach = false, result = false;
  for (const auto& shot : Shots(dir, 20000)) {
    board |= Probe(shot, 44, 2, MatchScene::kBoardColour) && Probe(shot, 53, 100, MatchScene::kLineColour) &&
             Probe(shot, 150, 11, MatchScene::kLineColour);
    for (int x = 0; x < 9 && !reach; ++x)
      for (int y = 0; y < 9 && !reach; ++y) reach = Probe(shot, 55 + 25 * x, 13 + 25 * y, MatchScene::kReachColour);
    result |= Probe(shot, 75, 75, MatchScene::kResultColour) && Probe(shot, 70, 70, 0xFFFFFFFF);
  }
  check(board, "no screenshot shows the board with its grid");
  check(reach, "no screenshot shows a selected piece's squares");
  check(result, "no screenshot shows the result panel");
}

std::string SaveFile(const std::string& dir) { return headless::readText(dir + "/ms/PSP/SAVEDATA/QRTZ40029-11/DATA.BIN"); }

void CheckFirstStart(const std::string& dir, const std::string& log) {
  const std::string save = SaveFile(dir);
  check(save.size() == 21623, "the save holds " + std::to_string(save.size()) + " bytes");
  check(save.compare(0, 6, "000000") == 0, "the save does not start with 000000");
  check(save.find_first_not_of('\0', 6) == std::string::npos, "the save has more than its best score");
  check(log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"") != std::string::npos,
         "the launcher was not loaded with the empty argument");
  tools::pictures::PngPicture title;
  check(tools::pictures::readPng(dir + "/shot-250.png", &title), "no title screenshot");
  // The continue item is drawn from its dimmed cell.
  if (title.width) check(Probe(title, 160, 183, 0xFF464646), "continue is not dimmed");
  // The help's first and second pages (each on its own ground).
  const uint32_t grounds[2] = {0xFF19283C, 0xFF192848};
  const int frames[2] = {600, 700};
  for (int page = 0; page < 2; ++page) {
    tools::pictures::PngPicture help;
    check(tools::pictures::readPng(dir + "/shot-" + std::to_string(frames[page]) + ".png", &help) &&
               Probe(help, 20, 60, grounds[page]),
           "help page " + std::to_string(page + 1) + " is not shown");
  }
}

void CheckWholeGame(const std::string& dir, const std::string& log) {
  const std::vector<Record> records = Records(log);
  std::vector<std::string> rows;
  Replay(records, &rows);
  // The list names every record in the board's words; the game has a promotion, a drop (a
  // piece's name written where the piece came from the hand) and ends in the resignation.
  check(ListRows(log) == rows, "the list's rows do not name the records");
  auto any = [&](const std::string& part) {
    return std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r.find(part) != std::string::npos; });
  };
  check(any("成"), "the game has no promotion in its list");
  check(!rows.empty() && rows.back().find("投了") != std::string::npos, "the list does not end in the resignation");
  bool dropped = false;
  for (const Record& r : records) dropped |= r.csa.size() > 3 && r.csa.compare(1, 2, "00") == 0;
  check(dropped, "the game has no drop");
  const size_t result = log.find("shogi: result");
  check(result != std::string::npos, "no result was shown");
  MatchProbes(dir);
  // The review went from the start to the records stepped over, and the game left afterwards.
  const std::string reviewed = "shogi: review at record " + std::to_string(kReviewed) + "\n";
  const size_t review = log.find(reviewed, result);
  check(log.find("shogi: review at record 0\n", result) < review && review != std::string::npos, "no review");
  check(log.find("shogi: title", review) != std::string::npos, "the game did not leave after the review");
  // A screenshot of it: the list's ground and its bar on the row of the reviewed record.
  bool shown = false;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    tools::pictures::PngPicture shot;
    if (entry.path().extension() != ".png" || !tools::pictures::readPng(entry.path().string(), &shot)) continue;
    shown |= Probe(shot, 334, 2, MatchScene::kReviewColour) &&
             Probe(shot, 334, 28 + 13 * kReviewed + 6, MatchScene::kReviewBarColour) &&
             !Probe(shot, 334, 28 + 13 * (kReviewed - 1) + 6, MatchScene::kReviewBarColour);
  }
  check(shown, "no screenshot shows the review on the reviewed record's row");
  const std::string sheet = dir + "/sheet";
  std::filesystem::remove_all(sheet);
  std::filesystem::create_directories(sheet);
  for (const SheetShot& shot : kSheetShots)
    std::filesystem::copy_file(dir + "/shot-" + std::to_string(shot.frame) + ".png",
                               sheet + "/" + shot.name + ".png");
  for (const SheetShot& shot : kQuestionSheetShots) {
    const std::string from = dir + "/questions/shot-" + std::to_string(shot.frame) + ".png";
    check(std::filesystem::exists(from), "the questions' run left no screenshot at " + std::to_string(shot.frame));
    if (std::filesystem::exists(from)) std::filesystem::copy_file(from, sheet + "/" + shot.name + ".png");
  }
  check(tools::contact_sheet::WriteModuleSheet("shogi", sheet), "the contact sheet was not written");
}

// The suspended game's record: the mark, the options, both clocks, the count and the moves.
void CheckSuspended(const std::string& dir, const std::string& log) {
  const std::string save = SaveFile(dir);
  const std::vector<Record> records = Records(log);
  check(save.size() == 21623, "the save holds " + std::to_string(save.size()) + " bytes");
  if (save.size() != 21623 || records.empty()) return check(false, "nothing to check in the suspended save");
  check(save[5] == '1', "the suspended mark is missing");
  for (int i = 6; i < 16; ++i) check(save[i] >= '0' && save[i] <= '9', "option " + std::to_string(i - 6) + " is no digit");
  const Record& last = records.back();
  for (int side = 0; side < 2; ++side) {
    const int s = last.clocks[side];
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d%02d%02d", s / 3600, s / 60 % 60, s % 60);
    check(save.compare(16 + 6 * side, 6, clock) == 0, "clock " + std::to_string(side) + " is not " + clock);
  }
  char count[4];
  std::snprintf(count, sizeof count, "%03d", static_cast<int>(records.size()));
  check(save.compare(28, 3, count) == 0, std::string("the count is not ") + count);
  // The menu's review went over the game so far and back; the record stayed whole for the save.
  check(log.find("shogi: review at record " + std::to_string(kReviewed) + "\n") != std::string::npos,
         "the menu's review did not step through the records");
  tools::pictures::PngPicture shot;
  check(tools::pictures::readPng(dir + "/shot-" + std::to_string(kSuspendReviewShot) + ".png", &shot) &&
             Probe(shot, 334, 2, MatchScene::kReviewColour) &&
             Probe(shot, 334, 28 + 13 * kReviewed + 6, MatchScene::kReviewBarColour),
         "no screenshot shows the menu's review on the reviewed record's row");
  const size_t end = 31 + 36 * records.size();
  check(save.find_first_not_of('\0', end) == std::string::npos, "the save holds more than the logged moves");
  check(save.find('\0', 31) >= end, "a move record is shorter than 36 characters");
}

void CheckResumed(const std::string& dir, const std::string& log) {
  tools::pictures::PngPicture title;
  check(tools::pictures::readPng(dir + "/shot-250.png", &title), "no title screenshot");
  if (title.width) check(!Probe(title, 160, 183, 0xFF464646), "continue is not offered");
  const std::vector<Record> records = Records(log);
  Replay(records);
  // The game goes on from the suspended one's records (suspended-log.txt, the Suspend run's log)
  // with moves of its own.
  const std::vector<Record> suspended = Records(headless::readText(dir + "/suspended-log.txt"));
  check(!suspended.empty() && records.size() > suspended.size() + 1, "the resumed game did not go on");
  for (size_t i = 0; i < suspended.size() && i < records.size(); ++i)
    check(records[i].csa == suspended[i].csa, "record " + std::to_string(i + 1) + " is not the suspended game's");
  check(log.find("shogi: result") != std::string::npos, "the resumed game has no result");
  // The finished game is no longer in the save to be continued; the best score stays.
  const std::string save = SaveFile(dir);
  check(save.size() == 21623, "the save holds " + std::to_string(save.size()) + " bytes");
  check(save.size() > 5 && save[5] == '0', "the save still holds the suspended game");
  check(save.compare(0, 5, "00000") == 0, "the best score changed");
  MatchProbes(dir);
}

// The thinking box while the computer thinks first: shown, hidden while R is held, shown again
// once it is released, and gone with the computer's move; the portraits turn to the side to move.
void CheckThinking(const std::string& dir, const std::string& log) {
  const size_t moved = log.find("shogi: record 1 ");
  check(moved != std::string::npos, "the computer did not move");
  std::vector<std::string> events;
  std::istringstream lines(log.substr(0, moved));
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("shogi: thinking box ", 0) == 0) events.push_back(line.substr(20));
  check(events == std::vector<std::string>{"shown", "hidden", "shown", "hidden", "shown"},
         "the thinking box did not come and go with R");
  check(log.find("shogi: portraits 0 3") < moved && log.find("shogi: portraits 3 0", moved) != std::string::npos,
         "the portraits do not turn to the side to move");
  for (const int frame : {kThinkShown, kThinkHidden}) {
    tools::pictures::PngPicture shot;
    const bool read = tools::pictures::readPng(dir + "/shot-" + std::to_string(frame) + ".png", &shot);
    check(read, "no screenshot at " + std::to_string(frame));
    const bool box = read && Probe(shot, 90, 110, MatchScene::kResultColour) && Probe(shot, 86, 140, 0xFFFFFFFF);
    check(box == (frame == kThinkShown), "the thinking box is wrong at frame " + std::to_string(frame));
    // Both players are ハジメ: the player's portrait (below) stands on purple, the opponent's on blue.
    check(read && Probe(shot, 342, 209, 0xFFA95797) && Probe(shot, 342, 10, 0xFFDC9134),
           "the two portraits are not on their own grounds at frame " + std::to_string(frame));
  }
}

// Which of a panel's two buttons (or the result's two items) is lit in a screenshot: 0 or 1,
// -1 when they are not both drawn, one lit and the other plain.
int LitChoice(const tools::pictures::PngPicture& shot, int x0, int step, int y) {
  constexpr uint32_t kPlain = 0xFF5A3246, kLit = 0xFF3CC8F0;
  const uint32_t a = shot.At(x0, y), b = shot.At(x0 + step, y);
  if (a == kLit && b == kPlain) return 0;
  if (a == kPlain && b == kLit) return 1;
  return -1;
}

// A square's pixel `dx`, `dy` in from its top left corner, by screen column and row.
uint32_t SquarePixel(const tools::pictures::PngPicture& shot, int x, int y, int dx, int dy) {
  return shot.At(54 + 25 * x + dx, 12 + 25 * y + dy);
}

// Each question answers what its buttons show: "no" lit on opening, "yes" after left, and
// right then circle the next frame answers "no" (the take-back, quit and resign questions); the
// game goes on after each. The carried pawn leaves its square empty and goes with the lit cursor;
// put back, it is on its square again under the plain cursor, and moved, it has left it. The
// pawn the computer took is in its hand on the right. The take-back answered "yes" goes back by
// the last move and its reply only, and the resignation ends the game on the result panel with
// its two items.
void CheckQuestions(const std::string& dir, const std::string& log) {
  const std::string takenBack = "shogi: taken back to ";
  const size_t back = log.find(takenBack);
  check(back != std::string::npos && log.compare(back, takenBack.size() + 9, takenBack + "4 records") == 0,
         "the take-back answered yes did not go back to record 4");
  check(log.find(takenBack, back + 1) == std::string::npos, "a take-back answered no was made");
  check(log.find("shogi: record 6 ") < back, "the moves and their replies were not played");
  const size_t result = log.find("shogi: result lost");
  check(result != std::string::npos && result > back, "a quit or resign question answered no ended the game");
  struct Shot {
    int frame, lit;
    const char* what;
  };
  const Shot shots[] = {{kTakeBackAsked, 1, "the take-back question"},
                        {kTakeBackAsked + 50, 0, "the take-back question after left"},
                        {kQuitAsked, 1, "the quit question"},
                        {kQuitAsked + 50, 0, "the quit question after left"},
                        {kResignAsked, 1, "the resign question"},
                        {kResignAsked + 50, 0, "the resign question after left"}};
  auto read = [&](int frame) {
    tools::pictures::PngPicture picture;
    check(tools::pictures::readPng(dir + "/shot-" + std::to_string(frame) + ".png", &picture),
           "no screenshot at " + std::to_string(frame));
    return picture;
  };
  for (const Shot& shot : shots)
    check(LitChoice(read(shot.frame), 81, 94, 151) == shot.lit,
           std::string(shot.what) + " does not show its buttons with " + (shot.lit ? "no" : "yes") + " lit");
  check(LitChoice(read(kQuestionsResult), 84, 94, 153) == 1, "the result panel does not show its items with leaving lit");
  // The take-backs left are written into "あと　回待ったできます": the line reads otherwise once
  // the take-back answered yes has used one; the question is asked again with "no" lit.
  const tools::pictures::PngPicture first = read(kTakeBackAsked), again = read(kTakeBackAgain);
  bool differs = false;
  for (int x = 61; x < 271 && first.width && again.width; ++x)
    for (int y = 100; y < 116; ++y) differs |= first.At(x, y) != again.At(x, y);
  check(differs, "the take-back question does not show the take-backs left");
  check(LitChoice(again, 81, 94, 151) == 1, "the second take-back question does not show its buttons with no lit");

  // The cursor frame's corner, lit while it carries a piece; a piece's light wood inside a square.
  constexpr uint32_t kPlainFrame = 0xFF00E6FF, kLitFrame = 0xFF283CFF, kOwnWood = 0xFF96DCFA, kOtherWood = 0xFF3C78AA;
  const tools::pictures::PngPicture carried = read(kCarried), putBack = read(kPutBack), moved = read(kMoved);
  check(SquarePixel(carried, 3, 5, 0, 0) == kLitFrame && SquarePixel(carried, 3, 5, 4, 4) == kOwnWood &&
             SquarePixel(carried, 3, 6, 12, 12) == MatchScene::kBoardColour,
         "the carried pawn is not with the lit cursor, its square empty");
  check(SquarePixel(putBack, 3, 6, 0, 0) == kPlainFrame && SquarePixel(putBack, 3, 6, 4, 4) == kOwnWood &&
             SquarePixel(putBack, 3, 5, 0, 0) != kLitFrame,
         "the pawn put back is not on its square under the plain cursor");
  check(SquarePixel(moved, 3, 5, 0, 0) == kPlainFrame && SquarePixel(moved, 3, 6, 12, 12) == MatchScene::kBoardColour,
         "the moved pawn's square is not empty under the plain cursor");
  const uint32_t otherHand = moved.At(298, 195), ownHand = moved.At(8, 61);
  check(otherHand == kOtherWood && ownHand != kOwnWood && ownHand != kOtherWood,
         "the computer's pawn in hand is not drawn on the right only");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: shogi_check script FORM | shogi_check FORM DIR\n";
    return 100;
  }
  const std::string first = argv[1], second = argv[2];
  if (first == "script") {
    std::cout << ScriptFor(second);
    return 0;
  }
  if (first == "shots" && second == "Questions") {
    const int frames[] = {kTakeBackAsked, kTakeBackAsked + 50, kQuitAsked, kQuitAsked + 50, kResignAsked,
                          kResignAsked + 50, kCarried, kPutBack, kMoved, kTakeBackAgain, kQuestionsResult};
    for (const int f : frames) std::cout << f << (f == kQuestionsResult ? "\n" : ";");
    return 0;
  }
  headless::checkQuietly(true);
  const std::string log = headless::readText(second + "/log.txt");
  if (first == "FirstStart") CheckFirstStart(second, log);
  else if (first == "WholeGame") CheckWholeGame(second, log);
  else if (first == "Suspend") CheckSuspended(second, log);
  else if (first == "Thinking") CheckThinking(second, log);
  else if (first == "Questions") CheckQuestions(second, log);
  else CheckResumed(second, log);
  return headless::checkFailures();
}
