// The net games' clock and nickname.
#include "games/framework/net/mgmenuguty.h"

#include <cstring>

#include "engine/system/vlibtext.h"
#include "games/framework/app/fwlog.h"
#include "platform/system/rtc.h"
#include "platform/system/utility.h"

// Reads the local clock into plain numbers and prepares the nickname shown to other players. The
// clock functions take a new reading on each call and keep nothing. getNickname fetches the
// system's name, converts it and fits it to the length rule before storing it in fwNickname, and
// falls back to the default name when that yields nothing.
char fwNickname[kFittedNameBytes] = {};
const char kDefaultNickname[] = "\x96\xbc\x96\xb3\x82\xb5";

namespace {
const char kEllipsis[] = "\x81\x63";
constexpr int kSystemNameBytes = 128;
constexpr int kParamNickname = 1;
}  // namespace

std::uint32_t psdate() {
  ScePspDateTime now{};
  sceRtcGetCurrentClockLocalTime(&now);
  fwLog("psdate PSP year=%04d month=%02d day=%02d\n", now.year, now.month, now.day);
  // Month and day each stay below 256, so packed dates compare in calendar order; 5 March 2024
  // gives 132645637.
  return std::uint32_t(now.year) * 65536u + std::uint32_t(now.month) * 256u + now.day;
}

int pstime() {
  ScePspDateTime now{};
  sceRtcGetCurrentClockLocalTime(&now);
  fwLog("pstime PSP hour=%02d minute=%02d second=%02d\n", now.hour, now.minute, now.second);
  return now.hour * 3600 + now.minute * 60 + now.second;
}

void psweek(int* sunday, int* wednesday, int* saturday) {
  ScePspDateTime now{};
  sceRtcGetCurrentClockLocalTime(&now);
  const int d = sceRtcGetDayOfWeek(now.year, now.month, now.day);
  std::uint64_t tick = 0;
  sceRtcGetTick(&now, &tick);
  int* out[3] = {sunday, wednesday, saturday};
  // d counts from Sunday as 0. On Wednesday the 10th it is 3, so the offsets are -3, 0 and 3 and
  // the days 7, 10 and 13.
  const int offset[3] = {-d, 3 - d, 6 - d};
  for (int i = 0; i < 3; ++i) {
    std::uint64_t moved = 0;
    // Moving the tick instead of the day number carries across month ends: from Tuesday the 2nd,
    // Sunday is the last day of the month before.
    sceRtcTickAddDays(&moved, &tick, offset[i]);
    ScePspDateTime date{};
    sceRtcSetTick(&date, &moved);
    *out[i] = date.day;
  }
}

void fitNickname(char* name) {
  // A name of up to 16 bytes gets no ellipsis; a longer one is cut to 14 first, so that the two
  // added bytes end at 16 again.
  if (std::strlen(name) < kNicknameBytes + 1) {
    SjisTruncate(name, kNicknameBytes);
  } else {
    SjisTruncate(name, kNicknameCutBytes);
    std::strcat(name, kEllipsis);
  }
  if (name[0] == 0) std::strcpy(name, kDefaultNickname);
}

void getNickname() {
  fwNickname[0] = 0;
  char system[kSystemNameBytes] = {};
  const int r = sceUtilityGetSystemParamString(kParamNickname, system, kSystemNameBytes);
  if (r >= 0) {
    char converted[kVlibNicknameBytes] = {};
    vlibConvertNickname(system, converted);
    if (converted[0] != 0) {
      // The fitting is done in the larger local buffer, because fwNickname has room for just 16
      // bytes and the terminator.
      fitNickname(converted);
      std::strcpy(fwNickname, converted);
      fwLog("NICKNAME=%s\n", fwNickname);
    }
  }
  // A failed system call and an empty conversion both end here; the logged result tells them
  // apart.
  if (fwNickname[0] == 0) {
    std::strcpy(fwNickname, kDefaultNickname);
    fwLog("sceUtilityGetSystemParamString ret=%d\n", r);
  }
}
