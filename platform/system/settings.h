// Host settings of the console's system software: the system parameters (nickname, language,
// confirm button, date and time formats), an optional fixed clock for reproducible runs, and the
// keyboard and game-controller mapping of the window's pad.
//
// The settings file is "settings.ini" in the folder that holds the Memory Stick folder (beside
// the build by default). Lines are "name = value"; '#' starts a comment. Names:
//   nickname = PLAYER              UTF-8, at most 127 bytes
//   language = japanese            or english french spanish german italian dutch portuguese
//                                  russian korean chinese-traditional chinese-simplified, or 0..11
//   confirm = circle               or cross
//   date-format = yyyymmdd         or mmddyyyy ddmmyyyy
//   time-format = 24               or 12
//   clock = 2026-01-31 09:30:00    the clock starts there when the program starts and runs with
//                                  the console's time (virtual time headless); local time = UTC
//   key <SDL key name> = BUTTON    e.g. "key Return = start"; BUTTON as in the input script
//   button <SDL controller button> = BUTTON   e.g. "button a = cross"
//   controller = GUID,NAME,MAPPING  an SDL game-controller mapping (repeatable) added to SDL's own
//                                  database, e.g. "controller = 0300...,My pad,a:b0,b:b1,leftx:a0"
// A bad line is reported in the log and skipped; missing names keep their defaults.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::system {

struct Settings {
  std::string nickname = "PLAYER";
  int language = 0;       // 0 Japanese
  int confirmButton = 0;  // 0 circle confirms, 1 cross confirms
  int dateFormat = 0;     // 0 YYYY/MM/DD, 1 MM/DD/YYYY, 2 DD/MM/YYYY
  int timeFormat = 0;     // 0 24-hour, 1 12-hour
  std::optional<int64_t> fixedClock;     // seconds since 1970-01-01 00:00:00 of the clock's start
  std::map<std::string, uint32_t> keys;  // SDL key name -> pad button bits
  std::map<std::string, uint32_t> controllerButtons;  // SDL controller button name -> pad bits
  std::vector<std::string> controllerMappings;        // SDL game-controller mapping lines
};

// The defaults, with the pad mapping people expect: arrows for the direction pad, W A S D for
// triangle, square, cross and circle, Q and E for L and R, Enter for START, Backspace for SELECT;
// on a game controller the face buttons by position, the shoulders, start and back.
Settings defaultSettings();

// Parses a settings text over the defaults. Bad lines are skipped; their messages, one per line,
// go to *errors when given.
Settings parseSettings(const std::string& text, std::string* errors = nullptr);

// The settings of this process: read from the settings file on first use.
const Settings& settings();
// Replaces the settings of this process (tests, and a reload).
void setSettings(const Settings& s);
// The settings file's host path.
std::string settingsFile();

// The pad bit of an input-script button name ("circle", "ltrigger", ...), 0 when unknown.
uint32_t buttonBit(const std::string& name);

}  // namespace platform::system
