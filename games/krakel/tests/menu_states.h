// The menu states a headless run of the action game entered, read from its log.
#pragma once

#include <string>

namespace krakel_log {

// The states in order, each followed by a space.
inline std::string States(const std::string& log) {
  std::string states;
  const std::string mark = "krakel: menu state ";
  for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
    states += log.substr(at + mark.size(), log.find('\n', at) - at - mark.size()) + " ";
  return states;
}

}  // namespace krakel_log
