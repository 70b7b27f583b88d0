// The cube puzzle's save record on the Memory Stick: its 5,824-byte form, the automatic load at
// start-up, the saves after a game, from the menu and on leaving, the loop that answers the save
// dialog's errors with messages, and the MEMORY STICK screen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "games/cubist/game/cubist_game.h"

constexpr int kSaveRecordBytes = 5824;
constexpr char kCubistGameName[] = "QRTZ40029";
constexpr char kCubistTitle[] = "CUBIST";

// 0 a menu or delete run, 1 automatic save, 2 automatic load.
extern std::int32_t saveKind;
// Stored entries of the two records lists (scores above 0).
extern std::int32_t recordCountStage, recordCountSurvival;

// The record as stored: signed 32-bit little-endian words at their places.
void CubistSaveRecordWrite(const CubistSaveRecord& record, std::uint8_t* out);
// Reads a stored record: false (and nothing changed) unless size is 5,824 bytes; every field out
// of its range takes its default.
bool CubistSaveRecordRead(const std::uint8_t* data, std::size_t size, CubistSaveRecord* record);
// The record's defaults.
void CubistSaveRecordDefaults(CubistSaveRecord* record);
// Counts the stored entries of the two records lists.
void CubistCountRecords();

// automatic 1 at start-up, 0 from the menu.
void cubist_load(int automatic);
// automatic 1 after a game and on leaving, 0 from the menu.
void CubistSave(int automatic);
// Runs the save dialog that has been started to its end and answers its result: 0 done, 1 go on
// without saving or loading, 2 try again, 3 delete data and try again, 4 give up.
int title_save_dialog_run(int automatic, int load);
// The MEMORY STICK screen (id 9): the row it was left on, 4 for EXIT and cancel.
int title_memory_stick_menu();
