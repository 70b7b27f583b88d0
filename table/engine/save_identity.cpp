// The save identities of the table games.
#include "table/engine/save_identity.h"

#include "table/engine/text_encoding.h"

namespace {

// Holds the save identities as constant tables and applies one of them to a SaveData object,
// converting its Shift-JIS texts to UTF-8 on the way. The save-data title is shared by the games,
// while name, title, detail, pictures and key come from the chosen table. In these literals a
// second byte that is also a hex digit must be written as an escape, as in \x83\x66: a plain f
// would be swallowed by the escape before it.
const char kSaveTitle[] = "\x83Z\x81[\x83u\x83\x66\x81[\x83^";  // "セーブデータ"

}  // namespace

// koi-koi
const SaveIdentity kKoikoiSave = {
    "-14", "\x89\xD4\x8E\x44",
    "\x93\xFA\x96{\x82\xC5\x82\xCD\x90\xCC\x82\xA9\x82\xE7\x90\x65\x82\xB5\x82\xDC\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x83J\x81[\x83h\x83Q\x81[\x83\x80\x81\x42\x83V\x83\x93\x83v\x83\x8B\x82\xC8\x83\x8B\x81[\x83\x8B\x82\xC8\x82\xAA\x82\xE7\x81\x41\x88\xEA\x93x\x83n\x83}\x82\xE9\x82\xC6\x94M\x82\xAD\x82\xC8\x82\xE9\x82\xB1\x82\xC6\x82\xA4\x82\xAF\x82\xA0\x82\xA2\x81I",
    "public/image/saveicon.png", "public/image/backgraund.png",
    {0x4B, 0x6F, 0x69, 0x31, 0x9C, 0x2E, 0x71, 0x05, 0xD3, 0x48, 0xA0, 0x17, 0x6B, 0xE2, 0x39, 0x84}};

// daifugo
const SaveIdentity kDaifugoSave = {
    "-15", "\x91\xE5\x95x\x8D\x8B",
    "\x90\xED\x8Fp\x82\xC6\x89^\x81\x41\x97\xBC\x95\xFB\x82\xAA\x95K\x97v\x82\xC8\x90l\x8B\x43\x83g\x83\x89\x83\x93\x83v\x83Q\x81[\x83\x80\x81\x42\x8D\xD7\x82\xA9\x82\xA2\x83\x8B\x81[\x83\x8B\x90\xDD\x92\xE8\x82\xAA\x89\xC2\x94\x5C\x82\xC8\x82\xCC\x82\xC5\x81\x41\x8A\xB5\x82\xEA\x90\x65\x82\xB5\x82\xF1\x82\xBE\x83\x8B\x81[\x83\x8B\x82\xC5\x97V\x82\xDA\x82\xA4\x81\x42",
    "savedata/NormalIcon.PNG", "savedata/Background.PNG",
    {0x44, 0x61, 0x69, 0x66, 0x12, 0xB7, 0x5C, 0x80, 0x3E, 0x91, 0x0D, 0xC4, 0x27, 0x6A, 0xF5, 0x58}};

// reversi
const SaveIdentity kReversiSave = {
    "-12", "\x83\x8A\x83o\x81[\x83V",
    "\x98V\x8E\xE1\x92j\x8F\x97\x81\x41\x92N\x82\xE0\x82\xAA\x92m\x82\xC1\x82\xC4\x82\xE9\x92\xE8\x94\xD4\x83{\x81[\x83h\x83Q\x81[\x83\x80\x81\x42\x96{\x8D\xEC\x82\xCC\x43PU\x82\xCD\x82\xC8\x82\xA9\x82\xC8\x82\xA9\x82\xC9\x8B\xAD\x93G\x81\x42\x83L\x83~\x82\xCD\x8F\x9F\x82\xC4\x82\xE9\x82\xA9\x82\xC8\x81H",
    "savedata/NormalIcon.PNG", "savedata/Background.PNG",
    {0x52, 0x65, 0x76, 0x65, 0xA8, 0x03, 0x6E, 0xD1, 0x94, 0x2B, 0x7F, 0x40, 0xE9, 0x15, 0xC2, 0x6D}};

void ApplySaveIdentity(SaveData* saveData, const SaveIdentity& identity, const Package& package) {
  // One buffer serves three conversions, so each text is handed over before the next overwrites
  // it. Kana and kanji grow from two bytes to three: the six characters of kSaveTitle go from 12
  // bytes to 18.
  char utf8[1024];
  saveData->SetErrorDialog(0);
  saveData->SetGameName(kProductCode);
  saveData->SetSaveName(identity.saveName);
  saveData->SetSlotCount(1);
  SjisToUtf8(utf8, sizeof utf8, identity.title);
  saveData->SetTitle(utf8);
  SjisToUtf8(utf8, sizeof utf8, kSaveTitle);
  saveData->SetSavedataTitle(utf8);
  SjisToUtf8(utf8, sizeof utf8, identity.detail);
  saveData->SetDetail(utf8);
  saveData->LoadIcon(package, identity.iconMember);
  saveData->LoadBackground(package, identity.backgroundMember);
  // Must match the four bytes that SaveHiScore packs in StartSave and reads back in RequestEnded.
  saveData->SetBufferSize(kSaveRecordBytes);
  // Changing a game's key makes its existing saves read as broken, and SaveHiScore then offers to
  // go on with a total of 0.
  saveData->SetSecureKey(identity.key);
}
