// The base of a computer seat's plug-in: the seat forwards every request to it as a message and
// the plug-in reads the table through its seat's service.
#pragma once

#include <cstdint>

class Player;

class MJ_PlagIN {
 public:
  virtual ~MJ_PlagIN() = default;
  virtual int Handle(int message, int operand1, int operand2) = 0;

  Player* seat = nullptr;  // the owner; null answers every service call with 0
};
