// The cube puzzle's save record, mode screens and lobby at their least: the save record keeps its
// defaults in memory and the mode screens start a game straight from the mode choice. Their full
// screens come with the later sets.
#include <cstring>

#include "games/cubist/cubist_game.h"
#include "games/cubist/cubist_save.h"
#include "games/cubist/cubist_title.h"

void cubist_load() {}
void CubistSave(int) {}
void CubistApplyVolumes() {}

int title_stage_mode_menus(int fromModeChoice) {
  return fromModeChoice || stageOverride != -5 ? 0 : -1;
}
int title_survival_menus(int fromModeChoice) {
  return fromModeChoice || stageOverride != -5 ? 0 : -1;
}
int title_attack_menus(int) { return -1; }
int title_host_search_menu() { return 2; }
