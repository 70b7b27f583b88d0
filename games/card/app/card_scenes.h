// The card module's own scenes and record pieces on the framework: the two-page controls
// explanation (scene 3), the start-up's leave (SOexitMode), and the save data's deletion through
// the system dialog.
#pragma once

// The save-data identity, a choice of this build: the small games' game name with the card
// game's own save name, and the dialog's texts.
constexpr const char* kCardSaveGame = "QRTZ40029";
constexpr const char* kCardSaveName = "-08";
constexpr const char* kCardSaveTitle = "カードじゃんけん";
constexpr const char* kCardSaveSubtitle = "対戦成績";

void enterCardControlsScene();
void cardStartUpLeave();
// 1 when the save data was deleted (the counters are then 0), 0 otherwise.
int CardStartDelete();
