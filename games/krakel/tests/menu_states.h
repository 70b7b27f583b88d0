// What a headless run of the action game's menus did, read from its log: the menu states it
// entered, the sounds it played.
#pragma once

#include <string>

namespace krakel_log {

// The values of the log's lines that start with `mark`, in order, each followed by a space.
inline std::string Values(const std::string& log, const std::string& mark) {
  std::string values;
  for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
    values += log.substr(at + mark.size(), log.find('\n', at) - at - mark.size()) + " ";
  return values;
}

// The states in order.
inline std::string States(const std::string& log) { return Values(log, "krakel: menu state "); }
// The menu sound effects played, in order.
inline std::string MenuSounds(const std::string& log) { return Values(log, "krakel: menu sound "); }

}  // namespace krakel_log
