// Inside the ad-hoc services: this station's identity, its UDP ports and the control thread that
// receives every datagram, checks it and hands it to the port's owner (PDP sockets, matching
// contexts, game mode). Everything here runs on console threads with the run token held, except the
// wait in poll, which leaves the token.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/net/wire.h"

namespace platform::net {

using DatagramHandler = std::function<void(const Header& header, const uint8_t* body, size_t len)>;

// This station's MAC address and nickname.
const uint8_t* localMac();
std::string localNickname();
// The port base of the UDP ports (COLLECTION_NET_PORT_BASE, default 20000).
int portBase();
// The group the station is connected to (8 bytes, zero-padded), empty when not connected.
const char* currentGroup();
bool connected();

// Opens the UDP port of an ad-hoc port on this station; handler receives each checked datagram of
// the group. 0 or an error (kErrorPortInUse when the port is taken).
int openPort(uint16_t port, DatagramHandler handler);
void closePort(uint16_t port);
bool portOpen(uint16_t port);
// Sends kind + body from the ad-hoc port srcPort to (mac, dstPort); the broadcast MAC reaches
// every station of the group known to the directory. 0 or an error.
int sendFrom(uint16_t srcPort, Kind kind, const uint8_t* mac, uint16_t dstPort, const uint8_t* body, size_t len);
// The receive path of the control thread without the socket (for the fuzzer): checks the
// datagram as received from (address, udpPort) on the ad-hoc port, hands it on, runs the timers.
void injectDatagram(uint16_t port, const uint8_t* data, size_t len, uint32_t address, uint16_t udpPort);
// The consoles of the other stations heard in the group.
std::vector<int> stationsInGroup();
// True when the station mac was heard in the group recently.
bool stationPresent(const uint8_t* mac);

// Host steady time in microseconds, for the protocols' intervals and time-outs.
int64_t steadyUs();

// Game sharing: a received piece of a package or an acknowledgement (control port).
void sharingReceive(const Header& header, const uint8_t* body, size_t len);
// Sends the package file at path to every other station of the group and waits until each has it;
// 0 or an error.
int sharingSend(const char* path);
// Connects the station to an ad-hoc group for the network configuration dialog; 0 or an error.
int netconfConnect(const char* group);

// Matching's part of the control thread's pass: its timers and sends.
void matchingTick();
// Stops every matching context (at the control's end).
void matchingShutdown();

}  // namespace platform::net
