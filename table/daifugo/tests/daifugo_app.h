// An application over the daifugo module's own package and the custom game its play scene starts
// from, for the tests and the benchmark that build scenes without the title and configuration
// scenes before them.
#pragma once

#include <algorithm>
#include <iterator>

#include "table/daifugo/daifugo_config.h"
#include "table/engine/app/app.h"
#include "table/engine/save/save_identity.h"

extern "C" const unsigned char kDaifugoPackage[];
extern "C" const unsigned int kDaifugoPackage_size;

namespace daifugo_app {

// The module's package and save identity; no scene is built by the application itself.
inline CardGameScenes PackageScenes() {
  return {kDaifugoPackage, kDaifugoPackage + kDaifugoPackage_size, &kDaifugoSave, nullptr, nullptr, nullptr,
          nullptr,         nullptr,                                nullptr,       nullptr, nullptr, 0};
}

// A custom game of the first four characters under the configuration scene's default rules,
// written where the play scene reads its settings.
inline void WriteDefaultCustomGame(App& app) {
  DaifugoSettings settings;
  settings.playMode = 1;
  settings.characterIds = {0, 1, 2, 3};
  std::copy(std::begin(DaifugoConfigScene::kDefaults), std::end(DaifugoConfigScene::kDefaults),
            settings.choices.begin());
  DaifugoConfigScene::ResetRuleFlags(settings);
  settings.Write(app.GetSettings());
}

}  // namespace daifugo_app
