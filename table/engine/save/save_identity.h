// The save identity of each table game: the save name after the collection's product code, the
// texts of the save (Shift-JIS, as the module keeps them), the icon and background members of the
// package, and the game's own data-protection key (another key reads the save as broken).
#pragma once

#include <cstdint>

#include "table/engine/io/package.h"
#include "table/engine/save/save_data.h"

struct SaveIdentity {
  const char* saveName;       // "-14", "-15", "-12" or "-11"
  const char* title;          // Shift-JIS
  const char* detail;         // Shift-JIS
  const char* iconMember;     // package member, PNG 144 x 80
  const char* backgroundMember;  // package member, PNG 480 x 272
  uint8_t key[16];
};

constexpr const char* kProductCode = "QRTZ40029";
constexpr int kSaveRecordBytes = 4;

extern const SaveIdentity kKoikoiSave;
extern const SaveIdentity kDaifugoSave;
extern const SaveIdentity kReversiSave;
extern const SaveIdentity kShogiSave;

// Gives the save-data object the game's identity: no error dialog, the product code and save
// name, the slots, the texts in UTF-8, the icon and background from the package, the load buffer
// (bytes) and the key.
void ApplySaveIdentity(SaveData* saveData, const SaveIdentity& identity, const Package& package,
                       int recordBytes = kSaveRecordBytes, int slots = 1);
