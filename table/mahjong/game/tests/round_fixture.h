// A table of four computer seats that the round flow plays frame by frame on the virtual clock,
// with circle pressed on every other frame so that result panels and menus move on.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "platform/kernel/kernel.h"
#include "table/engine/pad.h"
#include "table/engine/text_sprite.h"
#include "table/mahjong/game/round_flow.h"
#include "table/mahjong/game/seats.h"
#include "tools/pictures/canvas.h"

struct RoundTable {
  static constexpr SceUInt kFrame = 16667;  // µs of one frame

  tg_jyantaku table;
  YamaHai wall;
  FontFace face{0};
  Pad pad{0, 0};
  std::unique_ptr<Player> seats[4];
  std::mt19937 seeds;
  int frames = 0;

  // Seat i plays computer kind kinds[i] (0 throws what it drew, 1-4 the characters).
  RoundTable(uint32_t seed, const uint8_t rules[4], const int kinds[4]) : seeds(seed) {
    static const bool fontOpen = tools::pictures::OpenFont(COLLECTION_GOTHIC_FONT);
    EXPECT_TRUE(fontOpen);
    wall.Init(0x15, face);
    table.wall = &wall;
    for (int b = 0; b < 4; ++b) table.ruleBytes[b] = rules[b];
    table.uma = rules[1] >> 2 & 3;
    static constexpr int32_t kPenalty[4] = {0, -10000, -20000, -30000};
    table.yakitoriPenalty = kPenalty[rules[2] >> 3 & 3];
    int32_t han[kYakuCount];
    BuildHanTable(YakuRuleOptions{}, han);
    for (int y = 0; y < kYakuCount; ++y) table.rules.han[y] = static_cast<int16_t>(han[y]);
    table.ApplyRuleBytes();
    table.pad = &pad;
    table.randomSeed = [this] { return static_cast<uint32_t>(seeds()); };
    for (int i = 0; i < 4; ++i) {
      seats[i] = std::make_unique<NPCPlayer>(&table, i, kinds[i]);
      table.seat[i] = seats[i].get();
      table.players.Add(seats[i].get());
    }
  }
  // One frame: the pad is read, the flow runs and the seats' threads get the rest of the frame.
  void Frame() {
    pad[Pad::kCircle].Update(frames % 2 == 1);
    RoundFlow::Update(table, 0);
    ++frames;
    sceKernelDelayThread(kFrame);
  }
  // Frames until the state is reached or the frame budget runs out; whether it was reached.
  bool RunTo(int32_t state, int budget) {
    for (int f = 0; f < budget && table.roundState != state; ++f) Frame();
    return table.roundState == state;
  }
};
