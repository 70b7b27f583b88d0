// The lobby menus of a game between consoles: HOST / SEARCH / QUIT, the host lobby and the guest
// lobby, and the menu loop that leads from the role choice to a lobby.
#pragma once

#include "engine/net/vnet.h"

constexpr int kLobbyNameBytes = 24;  // a guest's shown name: at most 20 bytes and a zero

// 0 HOST, 1 SEARCH, 2 QUIT (id 31). Launched with "MULTI PLAY", HOST cannot be reached.
int title_net_role_menu();
// Host lobby (id 32): 9 cancelled or failed, any other value starts the game.
int title_menu32();
// Guest lobby (id 33): 9 cancelled or failed, 0 starts the game.
int title_menu33();
// UP/DOWN over the listed rooms (at most five).
void title_room_list_cursor();
// The role choice, the mode menu's two-console rows and the lobby: 1 when a net game is to start,
// 0 for QUIT (back to the top menu).
int title_net_menus();

// A joined guest's name as the host lobby prints it: "名無し" for an empty name, a name of 21
// bytes or more cut to 18 bytes and "…".
void CubistLobbyName(const vnetMemberName& member, char out[kLobbyNameBytes]);
// The size text of a listed room: "/2" for a room of two, else "/3".
const char* CubistRoomSizeText(int size);
