// The engine's program interface: the option list of NewGame, pasted moves, the game record,
// the position display and the texts.
#include "table/reversi/engine/korvex.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Korvex {

Settings settings;
GameRecord record;
// 255 is neither a square (10 to 80) nor 0, the pass, so it means that no move has been chosen.
int chosenMove = 255;
int moveCount = 0;
// Indexed by colour, so slot 0 stays unused. ShowPosition refreshes the counts only when it
// prints.
int discCount[3];
int32_t gameSeed = kInitialSeed;

// Set by the search for the move it chose; the record takes the search's line, value and mode
// only for that move.
bool principalFresh = false;

namespace {

// Both marks have the top bit set, while search modes are depths up to 99 or lower-case letters,
// all below 0x80. One test of that bit finds the entries without a search result.
constexpr uint8_t kNotSearched = 0xFF;
constexpr uint8_t kSetupMode = 0x80;

// Turns the discs on the board into set-up entries, one per disc in square order, from which
// ReplayRecord can rebuild the position. The board must be set up first.
void StartRecord() {
  record = GameRecord{};
  for (int s = 10; s <= 80; ++s) {
    if (board.sq[s] != kBlack && board.sq[s] != kWhite) continue;
    RecordEntry& e = record.entries[record.length++];
    e.mode = kSetupMode;
    e.side = board.sq[s];
    e.line[0] = static_cast<uint8_t>(s);
    e.value = kNoValue;
  }
  // Black moves after an even number of entries.
  if ((record.length % 2 == 0) != (board.side == kBlack)) {
    // A filler with no square that only corrects the parity. Five discs with Black to move give
    // length 5, so this entry makes it 6; ReplayRecord skips it because line[0] is 0.
    RecordEntry& e = record.entries[record.length++];
    e.mode = kSetupMode;
    e.side = static_cast<uint8_t>(board.side ^ 3);
    e.value = kNoValue;
  }
  record.setupCount = record.length;
}

// SetupStart has to come before StartRecord, which reads the board. The abort request is cleared
// too, since a pending one would make the next Search play the first legal move unsearched.
void ResetEngine() {
  ClearAbortRequest();
  settings = Settings{};
  settings.human[kBlack] = true;
  settings.human[kWhite] = false;
  settings.randomize = true;
  gameSeed = kInitialSeed;
  principal = Principal{};
  principalFresh = false;
  endgameReference = 0;
  {
    std::lock_guard<std::mutex> hold(clockState.lock);
    clockState.total[0] = clockState.total[1] = clockState.total[2] = 0;
    clockState.running = 0;
    clockState.interval = 1;
    clockState.hardLimit = 0x7FF2927F;
    clockState.abort = false;
  }
  clockState.lastUpdate = Now();
  BlendWeights();
  SetupStart(false);
  StartRecord();
}

// The side letter of the options: 'B', 'D', 'W', 'X', or 0 for none.
void ApplySide(char side) {
  if (side == 'X' || side == 'W') {
    settings.human[kWhite] = true;
    settings.human[kBlack] = side == 'X';
  } else if (side == 'D' || side == 'B') {
    settings.human[kWhite] = false;
    settings.human[kBlack] = side == 'B';
  }
}

}  // namespace

// Options take effect in the order given, except the side and the level, which are kept in locals
// and applied after the loop. A /P behind pasted moves therefore starts a fresh record.
void NewGame(int argc, const char* const argv[]) {
  ResetEngine();
  char side = 0;
  int level = 0;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A lone slash or hyphen is no option and falls through to the filename branch.
    if ((arg[0] == '/' || arg[0] == '-') && arg[1] != '\0') {
      switch (std::toupper(static_cast<unsigned char>(arg[1]))) {
        case 'B': side = 'B'; break;
        case 'C': settings.randomize = false; break;
        case 'D': side = 'D'; break;
        case 'F': {
          char name[64];
          std::snprintf(name, sizeof name, "%s", arg + 2);
          AddExtension(name, sizeof name, ".POS");  // the position reader is empty here
          break;
        }
        case 'K': settings.target = std::atoi(arg + 2); break;
        case 'L': level = std::atoi(arg + 2); break;
        case 'P':
          settings.parallel = true;
          // The record made by ResetEngine describes the standard start, so it must be made again
          // after the board changes.
          SetupStart(true);
          StartRecord();
          break;
        case 'Q': settings.quiet = true; break;
        case 'S': settings.showCounts = true; break;
        case 'T': settings.trace = 1; break;
        case 'W': side = 'W'; break;
        case 'X': side = 'X'; break;
        default:
          PrintUsage();
          std::exit(0);
      }
    } else if (arg[0] == '+') {
      PasteMoves(arg);
      // Passes are recorded as well, so an odd length means that White is to move, and the human
      // gets that side. A later side option replaces this choice.
      if (record.length % 2) side = 'W';
    } else {
      char name[64];
      std::snprintf(name, sizeof name, "%s", arg);
      AddExtension(name, sizeof name, ".BRV");  // the game-file loader is empty here
    }
  }
  ApplySide(side);
  // atoi gives 0 for a missing or unreadable number, which keeps the default levels.
  if (level > 0) settings.level[kBlack] = settings.level[kWhite] = level;
  if (settings.randomize) gameSeed = static_cast<int32_t>(Now() >> 4);
}

// With print false it draws no board but still refreshes the move count, restarts the clock,
// resets the endgame reference and announces a finished game. PasteMoves uses it that way.
void ShowPosition(bool print) {
  CountMoves();
  if (print) {
    discCount[kBlack] = discCount[kWhite] = 0;
    for (int s = 10; s <= 80; ++s)
      if (board.sq[s] == kBlack || board.sq[s] == kWhite) ++discCount[board.sq[s]];
    EndLine();
    for (int row = 1; row <= 8; ++row) {
      for (int col = 1; col <= 8; ++col) {
        uint8_t c = board.sq[Square(col, row)];
        Write(c == kBlack ? " *" : c == kWhite ? " o" : " .");
      }
      EndLine();
    }
    if (settings.showCounts || moveCount < 0) {
      char text[16];
      std::snprintf(text, sizeof text, "%3d", discCount[kBlack]);
      Write(text);
      std::snprintf(text, sizeof text, "%3d", discCount[kWhite]);
      Write(text);
      EndLine();
    }
  }
  RestartClock();
  endgameReference = 0;
  if (moveCount < 0) {
    // Counted afresh, because discCount is not updated when nothing is printed.
    int black = 0, white = 0;
    for (int s = 10; s <= 80; ++s) {
      if (board.sq[s] == kBlack) ++black;
      if (board.sq[s] == kWhite) ++white;
    }
    // True when exactly one side is human. Otherwise the winner is named as player 1 for Black or
    // player 2 for White.
    const bool vsComputer = settings.human[kBlack] != settings.human[kWhite];
    if (black == white) Write(" Game ended in draw");
    else if (white > black)
      Write(vsComputer && settings.human[kBlack] ? " Game won by Computer" : " Game won by Player 2");
    else
      Write(vsComputer && settings.human[kWhite] ? " Game won by Computer" : " Game won by Player 1");
    EndLine();
  }
}

bool IsGameOver() { return moveCount == -1; }

// Only a legal move, or a pass when the side to move has none but the game goes on, is played
// and recorded: squares arrive from the other console and from pasted transcripts.
bool RecordMove(int square) {
  if (record.length >= kRecordCapacity) return false;
  if (square == 0) {
    if (HasMove()) return false;
    // HasMove looks at the side to move, so the side is flipped for the question and flipped back
    // before anything else can return. XOR with 3 swaps 1 and 2.
    board.side ^= 3;
    bool opponentMoves = HasMove();
    board.side ^= 3;
    if (!opponentMoves) return false;
  } else if (!OnBoard(square) || !IsLegal(square)) {
    return false;
  }
  RecordEntry& e = record.entries[record.length++];
  e = RecordEntry{};
  e.side = static_cast<uint8_t>(board.side);
  if (principalFresh && principal.line.moves[1] == square) {
    e.mode = static_cast<uint8_t>(principal.mode);
    std::memcpy(e.line, principal.line.moves + 1, kLineLength);
    e.value = static_cast<int16_t>(principal.value);
  } else {
    e.mode = kNotSearched;
    e.line[0] = static_cast<uint8_t>(square);
    e.value = kNoValue;
  }
  // Cleared after every recorded move, so that a later move to the same square cannot pick up this
  // search's line.
  principalFresh = false;
  // Stored as 60 units per 1000 of the clock total, which ReplayRecord converts back. It must
  // precede MakeMove, while board.side is still the mover.
  e.time = static_cast<uint32_t>(clockState.total[board.side] / 1000 * 60);
  SyncPath();
  MakeMove(square);
  return true;
}

// Squares are row * 9 + column, both from 1 to 8. Square 50 gives column 5 and row 5, thus "e5";
// anything off the board, such as the pass, becomes "--".
void MoveText(int square, char out[3]) {
  if (!OnBoard(square)) {
    out[0] = out[1] = '-';
  } else {
    out[0] = static_cast<char>('a' + square % 9 - 1);
    out[1] = static_cast<char>('0' + square / 9);
  }
  out[2] = '\0';
}

// Searches backwards and stops at a colon or backslash, so a dot in a directory name does not
// count as an extension. A name without room for the extension and its terminator stays unchanged.
void AddExtension(char* name, int capacity, const char* extension) {
  for (int i = static_cast<int>(std::strlen(name)) - 1; i >= 0; --i) {
    if (name[i] == ':' || name[i] == '\\') break;
    if (name[i] == '.') return;
  }
  if (std::strlen(name) + std::strlen(extension) < static_cast<size_t>(capacity))
    std::strcat(name, extension);
}

void PasteMoves(const char* text) {
  int pasted = 0;
  for (int i = 1; text[i] != '\0';) {
    int letter = std::toupper(static_cast<unsigned char>(text[i]));
    // At the last character this reads the terminator, which fails the digit test, so the scan
    // stays inside the text.
    char digit = text[i + 1];
    if (letter < 'A' || letter > 'H' || digit < '1' || digit > '8') {
      ++i;
      continue;
    }
    i += 2;
    if (text[i] == ',') ++i;
    // For "c4" this is 3 * 9 + 2 + 10 = 39, the same as row 4 * 9 + column 3.
    const int square = (digit - '1') * 9 + (letter - 'A') + 10;
    // The planes are rebuilt for every move, so each one is checked in its own position.
    Analyse();
    if (board.sq[square] != kEmpty || board.own[square] == 0) break;
    principalFresh = false;
    if (!RecordMove(square)) break;
    ++pasted;
  }
  if (pasted == 0) return;
  BlendWeights();
  ReplayRecord();
  ShowPosition(false);
}

// Rebuilds board and clock totals from the record alone: set-up discs are placed directly, then
// the moves are played. The index i runs on from the first loop into the second.
void ReplayRecord() {
  for (int i = 0; i < kPlaneSize; ++i) board.sq[i] = OnBoard(i) ? kEmpty : kBorder;
  board.side = kBlack;
  board.discs = 0;
  board.diff = 0;
  SyncPath();
  int i = 0;
  for (; i < record.setupCount; ++i) {
    const RecordEntry& e = record.entries[i];
    if (e.line[0] == 0) continue;  // the set-up pass
    board.sq[e.line[0]] = e.side;
    ++board.discs;
  }
  // StartRecord pads the set-up so that an odd count means White to move.
  if (record.setupCount % 2) board.side = kWhite;
  // The discs were written straight into board.sq, so the bitboards must be brought in line before
  // moves are made.
  SyncBitboards();
  int black = 0, white = 0;
  for (int s = 10; s <= 80; ++s) {
    black += board.sq[s] == kBlack;
    white += board.sq[s] == kWhite;
  }
  board.diff = static_cast<int16_t>(board.side == kBlack ? black - white : white - black);
  for (; i < record.length; ++i) {
    const RecordEntry& e = record.entries[i];
    SyncPath();
    MakeMove(e.line[0]);
    // Each entry overwrites its side's total, so the last entry of each side decides.
    clockState.total[e.side] = static_cast<uint64_t>(e.time) * 1000 / 60;
  }
  SyncPath();
}

void PrintLine(const uint8_t* line, int firstPly, int value, int mode) {
  char text[3];
  for (int ply = firstPly; ply <= kLineLength; ++ply) {
    // One zero is a pass, two in a row end the line. The moves 39, 0, 0 print as "c4.-- " and stop
    // at the third.
    if (line[ply] == 0 && ply > firstPly && line[ply - 1] == 0) break;
    MoveText(line[ply], text);
    Write(text);
    Write(ply == firstPly ? "." : " ");
  }
  if (value > kNoValue) {
    Write("  ");
    if (mode == 'i') Write("*");
    WriteValue(value);
  }
  EndLine();
}

void PrintResult() {
  if (!settings.trace) return;
  PrintLine(principal.line.moves, 1, principal.value, principal.mode);
  if (nodeCount) {
    Write(" c:");
    if (tableFull) Write("+");
  }
  EndLine();
  EndLine();
}

void PrintUsage() {
  static const char* const kUsage[] = {
      "Korvex [/C|/D|/F<..>|/Ln|/S|/T|/W|<Filename>|+<Moves>]",
      "  B: Play 1st (*) (Default)",
      "  C: Not randomize moves",
      "  D: Demo play (Com vs Com)",
      "  F<Filename>: Read an Initial Position file",
      "  Ln: Set level to n (n = 1 to 9)",
      "  P: Parallel starting position",
      "  S: Display Count / Time",
      "  T: Trace computer's search",
      "  W: Play 2nd (o)",
      "  <Filename>: Load a game file",
      "  +<Moves>: Paste moves"};
  for (const char* line : kUsage) {
    Write(line);
    EndLine();
  }
}

}  // namespace Korvex
