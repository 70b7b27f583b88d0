// A game's save tests over a replaced save call and save dialog: a load hands back the block the
// test put on the stick, a save is recorded with its bytes, and the dialog's answers (retry, delete
// to make room) can be scripted; unscripted ones come from the real loop, whose poll reports a
// finished request. The header defines the wrapped link symbols, so exactly one source of a test
// program includes it, and that program's link wraps vlibSaveDataStart, vlibSaveDataWait,
// vlibMemoryStickInserted, kitDialogFrame and saveResultDialog.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "engine/kit/kitsaveloop.h"
#include "engine/system/vlibsavedata.h"

namespace fwsavetest {

struct Call {
  int mode;
  std::vector<std::uint8_t> bytes;  // what a save wrote
};
inline std::vector<Call> gCalls;
inline std::vector<std::uint8_t> gStick;  // the block a load reads; empty: nothing saved yet
inline std::deque<int> gAnswers;          // the dialog's next answers (kSaveAnswer*), before the real loop's
inline std::deque<int> gResults;          // the polls behind the scripted answers; -1 (failed) past their end
inline int gStickIn = 0;                  // what the Memory Stick check answers

// Forgets every call and script of the test before.
inline void ResetSaveScript() {
  gCalls.clear();
  gStick.clear();
  gAnswers.clear();
  gResults.clear();
  gStickIn = 0;
}

}  // namespace fwsavetest

extern "C" int __wrap__Z17vlibSaveDataStartP15vlibSaveRequest(vlibSaveRequest* request) {
  using namespace fwsavetest;
  auto* data = static_cast<std::uint8_t*>(request->data);
  Call call{request->mode, {}};
  if (request->mode == 0 && gStick.size() == request->dataSize) std::memcpy(data, gStick.data(), gStick.size());
  if (request->mode == 1) call.bytes.assign(data, data + request->dataSize);
  gCalls.push_back(call);
  return 0;
}
extern "C" int __wrap__Z16vlibSaveDataWaitv() { return 1; }
extern "C" int __wrap__Z23vlibMemoryStickInsertedv() { return fwsavetest::gStickIn; }
extern "C" void __wrap__Z14kitDialogFramev() {}
extern "C" int __real__Z16saveResultDialogPN4vlib8graphics8v3dWorldEiiPi(vlib::graphics::v3dWorld*, int, int, int*);
extern "C" int __wrap__Z16saveResultDialogPN4vlib8graphics8v3dWorldEiiPi(vlib::graphics::v3dWorld* world, int ask,
                                                                         int isLoad, int* outResult) {
  using namespace fwsavetest;
  if (gAnswers.empty()) return __real__Z16saveResultDialogPN4vlib8graphics8v3dWorldEiiPi(world, ask, isLoad, outResult);
  const int answer = gAnswers.front(), poll = gResults.empty() ? -1 : gResults.front();
  gAnswers.pop_front();
  if (!gResults.empty()) gResults.pop_front();
  if (outResult != nullptr) *outResult = poll;
  return answer;
}
