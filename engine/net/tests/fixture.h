// One layer object in process with crafted members, for the matching and lock-step tests: the
// platform's matching, names and list datagrams come from the fakes, dialogs are answered by the
// input script and pumped as the engine's frame end would.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/net/tests/fakes.h"
#include "engine/net/vnet.h"
#include "engine/system/vlibpad.h"
#include "platform/kernel/input_script.h"

namespace vnettest {

class VnetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFakes();
    platform::input::script() = platform::input::InputScript();
    std::memset(vnetShared.ring, 0, sizeof vnetShared.ring);
    vnetShared.ringWrite = 0;
    vnetShared.sequence = 0;
    vnetShared.lastError = 0;
    vnetShared.established = vnetShared.kicked = vnetShared.refused = vnetShared.decided = 0;
    for (auto& f : vnetShared.found) f.flag = 0;
    for (auto& j : vnetShared.joins) j.kind = 0;
    for (auto& l : vnetShared.leaves) l.used = 0;
    net = std::make_unique<vlib::vnet>();
    net->dialogFrame = PumpDialog;
    net->frameWait = CountFrameWait;
    frameWaits = 0;
    pad = {};
    vlibPadSetSource(PadSource);
    vlibPadFrameUpdate();
  }

  void TearDown() override {
    net.reset();
    vlibPadSetSource(nullptr);
    platform::input::script() = platform::input::InputScript();
  }

  void Script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(platform::input::script().parse(text, &error)) << error;
  }

  // Members 1..n (console 1, this one, first) in the given state, with data blocks of `size`.
  void Members(int n, int state, int size = 8) {
    net->state = state;
    net->memberList = {};
    for (int i = 0; i < n; ++i) std::memcpy(net->memberList.mac[i], MacOf(i + 1).data(), 6);
    net->memberList.count = static_cast<std::int8_t>(n);
    ASSERT_EQ(net->AllocBuffers(size), 0);
    net->SetMemberRecords(records, 5);
  }

  // A datagram from a console into the receive ring, as "vnetRecv" stores it.
  static void Ring(int slot, int console, const std::uint8_t* packet) {
    vnetRecvEntry& e = vnetShared.ring[slot];
    std::memcpy(e.mac, MacOf(console).data(), 6);
    std::memcpy(e.packet, packet, kVnetPacketBytes);
    e.used = 1;
  }

  // The pad the engine reads next frame.
  void SetPad(std::uint32_t buttons) {
    pad.buttons = buttons;
    vlibPadFrameUpdate();
  }

  static void PumpDialog() { vnetMessageDialogUpdate(); }
  static void CountFrameWait() { ++frameWaits; }
  static int PadSource(vlibPadSample* samples, int max) {
    if (max < 1) return 0;
    samples[0] = {pad.buttons, 128, 128};
    return 1;
  }

  std::unique_ptr<vlib::vnet> net;
  vnetMemberRecord records[5]{};
  static inline int frameWaits = 0;
  static inline vlibPadSample pad{};
};

}  // namespace vnettest
