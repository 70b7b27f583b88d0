// The save-result loop over the engine's save wrapper and the message dialog.
#include "engine/kit/kitsaveloop.h"

#include <cstring>

#include "engine/graphics/v2dbase.h"
#include "engine/kit/kitscene.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibsavedata.h"
#include "platform/kernel/log.h"

namespace {

// Messages by poll result: the plain one (ask 0) and the questions (ask 1) on a load and a save.
struct Messages {
  int poll;
  int plain;
  bool plainAsks;  // the plain message is a delete question
  // Used when ask is 1; a poll of -3 reads save alone, whether loading or saving.
  int load, save;
};
constexpr Messages kMessages[] = {
    {-1, 1, false, 9, 10},   {-2, 2, false, 19, 20},  {-3, 3, true, 11, 11},   {-4, 4, false, 12, 12},
    {-5, 5, false, 13, 14},  {-6, 6, false, 15, 15},  {-7, 7, false, 16, 16},  {-100, 8, false, 17, 18},
};
constexpr int kGoOnQuestion = 21;  // asked after "no" to deleting on a full Memory Stick

// Answers null for polls without a row, 1 and 2 among them, so callers must test the pointer.
const Messages* MessagesFor(int poll) {
  for (const Messages& m : kMessages)
    if (m.poll == poll) return &m;
  return nullptr;
}

bool Known(int poll) { return (poll >= 0 && poll <= 2) || MessagesFor(poll) != nullptr; }

// The button starts at 0, which mapDialogAnswer turns into retry, so a dialog that stores no
// button never counts as a yes.
int Ask(const kitSaveDialog& d, int index, bool deleteQuestion) {
  int button = 0;
  d.show(d.message(index), kSaveButtonsYesNo, &button);
  return mapDialogAnswer(button, deleteQuestion ? 1 : 0);
}

// Shows one dialog at most, except for -3 with ask 1, which can show two. For example, poll -1
// with ask 1 on a load shows message 9, and yes gives 1, no gives 2.
int Answer(const kitSaveDialog& d, int poll, int ask, int isLoad) {
  if (poll == 2) return ask == 1 ? kSaveAnswerRetry : kSaveAnswerNone;
  const Messages* m = MessagesFor(poll);
  if (m == nullptr) return kSaveAnswerNone;
  if (ask == 0) {
    if (m->plainAsks) return Ask(d, m->plain, true);
    int button = 0;
    d.show(d.message(m->plain), kSaveButtonsOk, &button);
    return kSaveAnswerNone;
  }
  if (poll == -3) {
    const int answer = Ask(d, m->save, true);
    // A no to deleting is not final here: question 21 follows, and its yes gives 1 and its no 2,
    // so the caller gets 4 only from the plain form.
    return answer == kSaveAnswerKeep ? Ask(d, kGoOnQuestion, false) : answer;
  }
  return Ask(d, isLoad ? m->load : m->save, false);
}

}  // namespace

int kitSaveResultDialog(const kitSaveDialog& dialog, vlib::graphics::v3dWorld* world, int ask, int isLoad,
                        int* outResult) {
  // Must come before the first kitDialogFrame, which steps this world; it stays set after the
  // return.
  kitSetDialogWorld(world);
  int frames = 0, poll;
  while ((poll = vlibSaveDataWait()) == 0) {
    kitDialogFrame();
    ++frames;
    if (dialog.frame != nullptr) dialog.frame(frames);
  }
  if (!Known(poll)) platform::logf("save dialog: unknown result %d, answered 0", poll);
  const int answer = Answer(dialog, poll, ask, isLoad);
  // Only the frames of the wait count: a good result after 12 frames with the notice up runs 18
  // more to reach 30.
  if (ask == 1 && poll == 1 && dialog.noticeShown != nullptr && *dialog.noticeShown) {
    for (; frames < kSaveNoticeFrames; ++frames) kitDialogFrame();
  }
  if (outResult != nullptr) *outResult = poll;
  return answer;
}

int kitSaveResultAnswer(const kitSaveDialog& dialog, int poll, int ask, int isLoad) {
  return Answer(dialog, poll, ask, isLoad);
}

int DicerDeleteSave(const kitSaveDialog& dialog, vlib::graphics::v3dWorld* world) {
  static vlibSaveRequest request;
  // The request is static, so it is cleared on each call to drop the fields of the last one.
  std::memset(&request, 0, sizeof request);
  request.mode = 7;
  kitClear2dLayers();
  v3dTextAreaReset();
  static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (kitLayerFront != nullptr) kitLayerFront->FillRect(kBlack, 0, -1.0f, -1.0f, 482.0f, 274.0f);
  vlibSaveDataStart(&request);
  // Both the poll and the answer are dropped, so the caller learns nothing of how the delete went.
  kitSaveResultDialog(dialog, world, 0, 0, nullptr);
  if (dialog.redraw != nullptr) dialog.redraw();
  return 0;
}

void kitDrawMemoryStickNotice(const kitMemoryStickNotice& notice, int kind) {
  static const float kBlue[4] = {0.0f, 0.0f, 1.0f, 0.7f};
  // "“メモリースティック”を抜かないでください。"
  static const char kKeepIn[] =
      "\x81\x67\x83\x81\x83\x82\x83\x8a\x81\x5b\x83\x58\x83\x65\x83\x42\x83\x62\x83\x4e\x81\x68"
      "\x82\xf0\x94\xb2\x82\xa9\x82\xc8\x82\xa2\x82\xc5\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42";
  kitDrawRect(kBlue, 0, 20.0f, 100.0f, 440.0f, 72.0f);
  notice.write(notice.captions[kind == 0 ? 0 : 1], 36.0f, 106.0f);
  notice.write(kKeepIn, 36.0f, 150.0f);
}
