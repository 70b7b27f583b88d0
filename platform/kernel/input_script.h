// The input script of a headless run (--input FILE): what the player does, frame by frame.
//
// Format: one command per line; '#' starts a comment; blank lines are ignored. Frames are vertical
// blanks (59.94 a second) of the console's time, counted from 0 when the console starts and on
// across hand-overs to other modules (frame F begins at the F-th vertical blank, when
// sceDisplayGetVcount becomes F), so an event fires in whichever module runs at its frame; "F" is
// one frame, "F-G" the frames F to G inclusive. Events fire at the vertical blank that begins their
// frame, so their frame is 1 or more.
//
//   F[-G] pad BUTTON...      buttons held in those frames (a later line wins where ranges overlap);
//                            "pad none" holds nothing. Buttons: select start up right down left
//                            ltrigger rtrigger triangle circle cross square home hold note screen
//                            volup voldown
//   F[-G] analog X Y         the analog stick, 0..255 each (128 128 is the centre, the default)
//   F quit                   the system's quit request: the registered exit callback is notified
//   F suspend | F resume     the console suspends / has resumed
//   F ms-remove | F ms-insert      the Memory Stick is taken out / put back
//   F disc-remove | F disc-insert  the disc is taken out / put back
//   F wlan-off | F wlan-on         the wireless switch
//   answer DIALOG VALUE...   the next answer to a system dialog named DIALOG (for example
//                            "answer savedata 0", "answer message yes"); answers to one dialog are
//                            taken in file order by the service that shows it, each once in
//                            the console's run (a module after a hand-over gets the next one)
//
// Frames without a pad line hold no button and the stick at its centre. The Memory Stick and the
// disc start inserted, the wireless switch on, the console running.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::input {

// Button bits of the console's pad word.
constexpr uint32_t kSelect = 0x000001, kStart = 0x000008, kUp = 0x000010, kRight = 0x000020,
                   kDown = 0x000040, kLeft = 0x000080, kLTrigger = 0x000100, kRTrigger = 0x000200,
                   kTriangle = 0x001000, kCircle = 0x002000, kCross = 0x004000, kSquare = 0x008000,
                   kHome = 0x010000, kHold = 0x020000, kNote = 0x800000, kScreen = 0x400000,
                   kVolUp = 0x100000, kVolDown = 0x200000;

struct PadState {
  uint32_t buttons = 0;
  uint8_t analogX = 128;
  uint8_t analogY = 128;
};

enum class Event { Quit, Suspend, Resume, MsRemove, MsInsert, DiscRemove, DiscInsert, WlanOff, WlanOn };

// The state the events leave behind, for services that ask rather than listen.
struct MediaState {
  bool suspended = false;
  bool msInserted = true;
  bool discInserted = true;
  bool wlanOn = true;
};

class InputScript {
 public:
  // Parses a script text; false with a message naming the line on the first bad line.
  bool parse(const std::string& text, std::string* error);
  bool load(const std::string& file, std::string* error);

  PadState padAt(long frame) const;
  std::vector<Event> eventsAt(long frame) const;
  MediaState stateAt(long frame) const;
  // Takes the next answer to the dialog (its words joined by one space); none when all are used.
  std::optional<std::string> takeAnswer(const std::string& dialog);
  // How many answers each dialog has taken, to pass on at a hand-over, and marking them taken in the
  // module that goes on (after parse or load).
  std::map<std::string, size_t> answersTaken() const;
  void markAnswersTaken(const std::map<std::string, size_t>& taken);

 private:
  struct PadRange {
    long first, last;
    bool analog;  // an analog line (else a pad line)
    PadState state;
  };
  std::vector<PadRange> pads_;
  std::multimap<long, Event> events_;
  std::map<std::string, std::vector<std::string>> answers_;
  std::map<std::string, size_t> nextAnswer_;
};

// The process's script (empty until the process start loads --input).
InputScript& script();

// Listeners called at the vertical blank of each scripted event, with the token held. The quit
// request is handled by the kernel itself (it notifies the exit callback).
int addEventListener(std::function<void(Event)> listener);
void removeEventListener(int id);

}  // namespace platform::input
