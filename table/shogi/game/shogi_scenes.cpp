/*
 * Draws and steers the title, help and set-up scenes, which share one life cycle. Update reads the
 * pad and acts only while the scene is running; Draw paints it and then calls StepFades, which
 * moves from fade-in to running and, once Update has marked a choice, through the fade-out to
 * done. The set-up scene passes its keys to flow_, lets the link step the same flow, and draws
 * whatever page results. Most texts are sheets of lines parted by a carriage return and drawn by
 * line index.
 */
#include "table/shogi/game/shogi_scenes.h"

#include <algorithm>
#include <string>

#include "platform/kernel/log.h"
#include "table/engine/net/adhoc_manager.h"
#include "table/engine/text/text_encoding.h"
#include "table/shogi/data/shogi_members.h"
#include "table/shogi/game/shogi_app.h"
#include "table/shogi/game/shogi_link.h"

namespace shogi {

namespace sm = shogi_members;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF, kLit = 0xFF40E0F0;
constexpr uint32_t kHalfAlpha = 0x7F000000;  // the alpha byte of what cannot be chosen yet
constexpr float kMusicFadeSeconds = 0.96f;

// The network pages' lines, numbered as NetLine.
const char* const kNetLines =
    "部屋を作る\r部屋を探す\rタイトルへ戻る\rゲームを開始する\r通信をやめる\r入室する\r戻る\r応答を待っています。\r"
    "キャンセル\r退室する\r入室に失敗しました。\r部屋がなくなりました。\r参加が取り消されました。\rＯＫ\r"
    "通信をやめますか？\r部屋から退出しますか？\rはい\rいいえ\r開始処理中です。\rしばらくお待ちください。\r？";

// The order must match the lines of kNetLines. DrawItems also draws consecutive lines, so groups
// such as kLineStart and kLineStop, or kLineYes and kLineNo, have to stay adjacent.
enum NetLine : int {
  kLineHost, kLineGuest, kLineToTitle, kLineStart, kLineStop, kLineEnter, kLineBack, kLineWaiting, kLineCancel,
  kLineLeave, kLineJoinFailed, kLineRoomGone, kLineDropped, kLineOk, kLineStopAsk, kLineLeaveAsk, kLineYes, kLineNo,
  kLineStarting, kLinePleaseWait, kLineUnknown,
};

}  // namespace

// Turns the UTF-16 nicknames into one UTF-8 text, a line for each name. The inner loop ends only
// on a zero code, so a nickname must keep its terminator; an empty one still takes up its line.
std::string NameLines(const std::vector<Nickname>& names) {
  std::string text;
  for (const Nickname& name : names) {
    // Compares addresses, not contents, so a later name equal to the first still gets its
    // separator.
    if (&name != &names.front()) text += "\r";
    const uint16_t* cursor = name.data();
    while (uint32_t code = Utf16Decode(&cursor)) {
      if (code < 0x80) {
        text += char(code);
      } else if (code < 0x800) {
        text += char(0xC0 | code >> 6), text += char(0x80 | (code & 0x3F));
      } else if (code < 0x10000) {
        // For example U+3042 becomes E3 81 82: the top four bits, then two groups of six.
        text += char(0xE0 | code >> 12), text += char(0x80 | (code >> 6 & 0x3F)), text += char(0x80 | (code & 0x3F));
      } else {
        text += char(0xF0 | code >> 18), text += char(0x80 | (code >> 12 & 0x3F));
        text += char(0x80 | (code >> 6 & 0x3F)), text += char(0x80 | (code & 0x3F));
      }
    }
  }
  return text;
}

namespace {

const char* const kRowLabels = "手番\r移動範囲表示\r成り\r自分の駒落ち\r相手の駒落ち\r待った";
// Row r is indexed by option value r, so both the rows and their lines follow MatchOptions. A
// take-back value of 2, for instance, shows the third line, three times.
const char* const kRowValues[SetupFlow::kOptionRows] = {
    "先手\r後手\rランダム",
    "あり\rなし",
    "自動\r確認",
    "平手\r香落ち\r角落ち\r飛車落ち\r飛香落ち\r二枚落ち\r四枚落ち\r六枚落ち\r八枚落ち\r十枚落ち",
    "平手\r香落ち\r角落ち\r飛車落ち\r飛香落ち\r二枚落ち\r四枚落ち\r六枚落ち\r八枚落ち\r十枚落ち",
    "なし\r１回\r３回\r５回",
};

// The page heading of "IMG/Config.gim" for each set-up page.
int Heading(int page) {
  switch (page) {
    case SetupFlow::kOwnCharacter: return 1;
    case SetupFlow::kOpponent: return 2;
    case SetupFlow::kOptions: return 3;
    // The leaving page shares the heading of the confirm page, so it does not change during the
    // fade-out.
    case SetupFlow::kConfirm:
    case SetupFlow::kLeavingToMatch: return 4;
    default: return 0;
  }
}

// The separator goes before each line but the first, so line i of the text is lines[i] and no
// empty line trails.
std::string Joined(const char* const* lines, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(i ? "\r" : "") + lines[i];
  return text;
}

}  // namespace

// Player 0 holds the music and player 1 the effects. The bank is only loaded here; StepFades
// starts the music when the fade-in ends.
ShogiScene::ShogiScene(ShogiApp& app, const char* musicBank) : app_(app) {
  app_.GetSoundPlayer(0)->LoadBank(app_.Base(), musicBank);
  fade_.Start(kFadeFrames);
  pad_.Read();
}

void ShogiScene::Play(int effect) { app_.GetSoundPlayer(1)->Play(effect, 0); }

// Advances by one step a call and is called from Draw, so a scene that is not drawn never starts
// to take input. kChosen lasts a single call, which starts the music fade and the picture fade
// together; kDone is final.
void ShogiScene::StepFades() {
  switch (step_) {
    case kFadeIn:
      if (!fade_.Step(1)) {
        app_.GetSoundPlayer(0)->Play(0, 0);
        step_ = kRunning;
      }
      return;
    case kChosen:
      app_.GetSoundPlayer(0)->Fade(0, kMusicFadeSeconds);
      fade_.Start(kFadeFrames);
      step_ = kFadingOut;
      return;
    case kFadingOut:
      if (!fade_.Step(0)) {
        app_.GetSoundPlayer(0)->Stop();
        step_ = kDone;
      }
      return;
    default: return;
  }
}

TitleScene::TitleScene(ShogiApp& app) : ShogiScene(app, "Sound/Title.tnd") {
  platform::logf("shogi: title");
  picture_.Load(app.Base(), "IMG/Title.gim");
  app.SetResumed(false);
  // Asked once and kept, so that the cursor and the drawn item agree for as long as the scene
  // lives.
  canContinue_ = app.HasResumable();
  app.ClearSaveDisabled();
}

void TitleScene::Update() {
  pad_.Read();
  if (step_ != kRunning) return;
  const int before = cursor_;
  // The continue item lies between network and help. When it cannot be chosen, a step of 2 jumps
  // over it in either direction; the cursor stops at both ends without wrapping.
  if (Pressed(Pad::kUp) && cursor_ > 0) cursor_ -= (cursor_ == kHelp && !canContinue_) ? 2 : 1;
  if (Pressed(Pad::kDown) && cursor_ < kQuit) cursor_ += (cursor_ == kNetwork && !canContinue_) ? 2 : 1;
  if (cursor_ != before) Play(kMoved);
  if (!Pressed(Pad::kCircle)) return;
  step_ = kChosen;
  Play(kDecided);
}

void TitleScene::Draw() {
  picture_.DrawSprite(0, 0, 480, 272, 0, 0);
  picture_.DrawSprite(192, 5, 44, sm::kScoreH, sm::kScoreLabelX, sm::kItemY);
  // The remainder keeps the score to the five places drawn, and zeros fill the front: 1234 gives
  // "01234", and 123456 would show as 23456.
  const std::string digits = std::to_string(app_.GetBestRecord() % 100000);
  const std::string places = std::string(5 - digits.size(), '0') + digits;
  for (int i = 0; i < 5; ++i)
    picture_.DrawSprite(241 + 8 * i, 5, sm::kScoreDigitW, sm::kScoreH, sm::kScoreDigitX + sm::kScoreDigitW * (places[i] - '0'),
                        sm::kItemY);
  for (int i = 0; i < 5; ++i) {
    int u = i == cursor_ ? sm::kItemLitX : 0, v = sm::kItemY + sm::kItemH * i;
    // An unavailable continue item has its own picture, which overrides the lit and plain ones.
    if (i == kContinue && !canContinue_) u = 0, v = sm::kContinueOffY;
    picture_.DrawSprite(157, 133 + 24 * i, sm::kItemW, sm::kItemH, u, v);
  }
  StepFades();
}

HelpScene::HelpScene(ShogiApp& app) : ShogiScene(app, "Sound/Config.tnd") {
  for (int i = 0; i < 5; ++i) pages_[i].Load(app.Base(), ("IMG/Help" + std::to_string(i + 1) + ".gim").c_str());
}

void HelpScene::Update() {
  pad_.Read();
  if (step_ != kRunning) return;
  const int before = page_;
  if (Pressed(Pad::kUp) && page_ > 0) --page_;
  if (Pressed(Pad::kDown) && page_ < 4) ++page_;
  if (page_ != before) Play(kMoved);
  // Cross is the only way out of the help pages; up and down stop at the first and last.
  if (Pressed(Pad::kCross)) {
    Play(kCancelled);
    step_ = kChosen;
  }
}

void HelpScene::Draw() {
  pages_[page_].DrawSprite(0, 0, 480, 272, 0, 0);
  StepFades();
}

SetupScene::SetupScene(ShogiApp& app, bool network) : ShogiScene(app, "Sound/Config.tnd") {
  if (network) flow_.StartNetwork();
  ground_.Load(app.Base(), "IMG/Config.gim");
  for (int i = 0; i < kCharacters; ++i) faces_[i].Load(app.Base(), ("Img/chr" + std::to_string(i + 1) + ".gim").c_str());
  FontFace face(0);
  kinds_ = std::make_unique<SceneText>(face, "クイック対局\rカスタム対局\rタイトルへ戻る", 24);
  names_ = std::make_unique<SceneText>(face, Joined(kCharacterNames, kCharacters).c_str(), 24);
  std::string stars;
  for (int i = 0; i < kCharacters; ++i) stars += (i ? "\r" : "") + LevelStars(i);
  stars_ = std::make_unique<SceneText>(face, stars.c_str(), 20);
  rows_ = std::make_unique<SceneText>(face, kRowLabels, 20);
  for (int r = 0; r < SetupFlow::kOptionRows; ++r) values_[r] = std::make_unique<SceneText>(face, kRowValues[r], 20);
  netLines_ = std::make_unique<SceneText>(face, kNetLines, 20);
}

void SetupScene::Update() {
  pad_.Read();
  if (step_ != kRunning) return;
  ShogiLink* link = app_.Link();
  // While the link reports trouble the pages take no input.
  if (!link || link->State() != AdhocManager::kErrorDialog) Keys();
  // Runs after Keys, so the link sees this frame's input. The page is read only afterwards because
  // either call may change it.
  if (link) link->StepSetup(flow_);
  const int page = flow_.GetPage();
  // The log follows the pages, so that a run of two consoles can be checked page by page.
  if (page != loggedPage_) platform::logf("shogi: set-up page %d", page);
  loggedPage_ = page;
  if (page == SetupFlow::kLeavingToMatch || page == SetupFlow::kLeavingToTitle ||
      page == SetupFlow::kNetLeavingToTitle)
    step_ = kChosen;
}

void SetupScene::Keys() {
  const struct {
    int button;
    SetupKey key;
  } keys[] = {{Pad::kLeft, SetupKey::kLeft},     {Pad::kRight, SetupKey::kRight}, {Pad::kUp, SetupKey::kUp},
              {Pad::kDown, SetupKey::kDown},     {Pad::kCircle, SetupKey::kCircle}, {Pad::kCross, SetupKey::kCross}};
  for (const auto& k : keys) {
    if (!Pressed(k.button)) continue;
    const int page = flow_.GetPage();
    flow_.Press(k.key);
    // The sound depends on the key alone, whether or not the flow acted on it.
    Play(k.key == SetupKey::kCircle ? kDecided : k.key == SetupKey::kCross ? kCancelled : kMoved);
    // Without the break, a second key pressed in the same frame would act on a page the player has
    // not seen yet. If circle opens a new page, a simultaneous cross is dropped.
    if (flow_.GetPage() != page) break;  // one page change a frame
  }
}

void SetupScene::DrawKinds() {
  for (int i = 0; i < 3; ++i) {
    box_.SetColor(i == flow_.RowCursor() ? 0xFF2060C0 : 0xFF503020);
    box_.FillRect(140, 80 + 40 * i, 200, 30);
    kinds_->Draw(i, 140, 80 + 40 * i, 200, 30, 90, 0, i == flow_.RowCursor() ? kLit : kWhite);
  }
}

void SetupScene::DrawCharacters(int chosen) {
  for (int i = 0; i < kCharacters; ++i) {
    const int x = 28 + 54 * i, y = 90;
    box_.SetColor(i == chosen ? kLit : 0xFF503020);
    // The 46-pixel panel is painted before the 40-pixel face, leaving a 3-pixel frame that marks
    // the choice.
    box_.FillRect(x - 3, y - 3, 46, 46);
    faces_[i].DrawSprite(x, y, 40, 40, 0, 0);
  }
  names_->Draw(chosen, 0, 150, 480, 30, 100, 0, kWhite);
  stars_->Draw(chosen, 0, 185, 480, 24, 100, 0, kLit);
}

void SetupScene::DrawOptions() {
  const MatchOptions& v = flow_.Values();
  for (int r = 0; r < SetupFlow::kOptionRows; ++r) {
    const int y = 50 + 34 * r;
    const bool current = r == flow_.RowCursor();
    box_.SetColor(current ? 0xFF2060C0 : 0xFF503020);
    box_.FillRect(40, y, 400, 28);
    rows_->Draw(r, 50, y, 0, 28, 90, 0, kWhite);
    values_[r]->Draw(v[r], 280, y, 150, 28, 90, 0, current ? kLit : kWhite);
  }
}

void SetupScene::DrawConfirm() {
  const MatchOptions& v = flow_.Values();
  faces_[v[kOptOwnCharacter]].DrawSprite(90, 70, 40, 40, 0, 0);
  names_->Draw(v[kOptOwnCharacter], 40, 115, 140, 28, 90, 0, kWhite);
  faces_[v[kOptOpponentCharacter]].DrawSprite(350, 70, 40, 40, 0, 0);
  names_->Draw(v[kOptOpponentCharacter], 300, 115, 140, 28, 90, 0, kWhite);
  stars_->Draw(v[kOptOpponentCharacter], 300, 145, 140, 24, 80, 0, kLit);
  kinds_->Draw(v[kOptMode] == 1 ? 0 : 1, 140, 200, 200, 30, 90, 0, kWhite);
}

void SetupScene::DrawNetKinds() { DrawItems(kLineHost, 3, flow_.RowCursor(), 80); }

// The shown nicknames, one panel each, the `cursor`th lit (-1 none).
void SetupScene::DrawNames(const std::vector<Nickname>& names, int cursor) {
  // The text is rebuilt only when the names change. The null test covers the first call with an
  // empty list, which equals the initial shownNames_.
  if (names != shownNames_ || !shownText_) {
    shownNames_ = names;
    shownText_ = std::make_unique<SceneText>(FontFace(0), NameLines(names).c_str(), 20);
  }
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    box_.SetColor(i == cursor ? 0xFF2060C0 : 0xFF503020);
    box_.FillRect(100, 60 + 34 * i, 280, 28);
    shownText_->Draw(i, 100, 60 + 34 * i, 280, 28, 90, 0, i == cursor ? kLit : kWhite);
  }
}

// `count` item panels from line `first`, the `lit`th lit and the `dimmed`th, an item that cannot
// be chosen yet, half-transparent (-1 none).
void SetupScene::DrawItems(int first, int count, int lit, int y, int dimmed) {
  for (int i = 0; i < count; ++i) {
    // Only the alpha byte differs for a dimmed item; the mask strips the colour's own alpha first.
    // A dimmed, lit panel thus becomes 0x7F2060C0.
    const uint32_t alpha = i == dimmed ? kHalfAlpha : 0xFF000000;
    box_.SetColor(alpha | ((i == lit ? 0xFF2060C0 : 0xFF503020) & 0xFFFFFF));
    box_.FillRect(140, y + 36 * i, 200, 30);
    netLines_->Draw(first + i, 140, y + 36 * i, 200, 30, 90, 0, alpha | ((i == lit ? kLit : kWhite) & 0xFFFFFF));
  }
}

void SetupScene::DrawMessage(int line, int y) {
  box_.SetColor(0xFF301810);
  box_.FillRect(60, y, 360, 36);
  netLines_->Draw(line, 60, y, 360, 36, 90, 0, kWhite);
}

void SetupScene::DrawNetwork(int page) {
  ShogiLink* link = app_.Link();
  std::vector<Nickname> names;
  // The guest's quit question keeps the room names behind it, while other pages take the members.
  // Without a link the list is empty.
  const bool listsRooms = page == SetupFlow::kRoomList || page == SetupFlow::kGuestQuitAsk;
  for (const ShogiLink::Entry& e : !link ? std::vector<ShogiLink::Entry>{} : listsRooms ? link->Rooms() : link->Members())
    names.push_back(e.room.nickname);
  switch (page) {
    case SetupFlow::kNetFadeIn:
    case SetupFlow::kNetKind:
    case SetupFlow::kNetLeavingToTitle: return DrawNetKinds();
    case SetupFlow::kHostCharacter:
    case SetupFlow::kGuestCharacter: return DrawCharacters(flow_.ValueCursor());
    case SetupFlow::kHostOptions: return DrawOptions();
    case SetupFlow::kHostConfirm:
      faces_[flow_.Values()[kOptOwnCharacter]].DrawSprite(90, 70, 40, 40, 0, 0);
      names_->Draw(flow_.Values()[kOptOwnCharacter], 40, 115, 140, 28, 90, 0, kWhite);
      // The opponent is not known on this page, so a question mark stands in its place.
      return netLines_->Draw(kLineUnknown, 300, 70, 140, 40, 150, 0, kWhite);
    case SetupFlow::kHostRoom:
      DrawNames(names, -1);
      // Until the game can start, the start item is dimmed and the stop item below it is lit;
      // after that, start is lit and nothing is dimmed.
      return DrawItems(kLineStart, 2, flow_.CanStartGame() ? 0 : 1, 190, flow_.CanStartGame() ? -1 : 0);
    // The flow's room number is one above the panel index, so 0 becomes -1 and lights no panel.
    case SetupFlow::kRoomList: return DrawNames(names, flow_.ChosenRoom() - 1);
    case SetupFlow::kRoomDetails:
      if (link && link->ChosenRoom()) DrawNames({link->ChosenRoom()->room.nickname}, -1);
      return DrawItems(kLineEnter, 2, 0, 190);
    case SetupFlow::kJoinWait:
      if (flow_.JoinPromptShown()) DrawMessage(kLineWaiting, 120), DrawItems(kLineCancel, 1, 0, 190);
      return;
    case SetupFlow::kJoined:
      DrawNames(names, -1);
      return DrawItems(kLineLeave, 1, 0, 190);
    case SetupFlow::kJoinFailed: return DrawMessage(kLineJoinFailed, 120), DrawItems(kLineOk, 1, 0, 190);
    case SetupFlow::kRoomGone: return DrawMessage(kLineRoomGone, 120), DrawItems(kLineOk, 1, 0, 190);
    case SetupFlow::kDropped: return DrawMessage(kLineDropped, 120), DrawItems(kLineOk, 1, 0, 190);
    case SetupFlow::kHostQuitAsk:
    case SetupFlow::kGuestQuitAsk:
    case SetupFlow::kLeaveRoomAsk:
      DrawNames(names, -1);
      DrawMessage(page == SetupFlow::kLeaveRoomAsk ? kLineLeaveAsk : kLineStopAsk, 150);
      // Neither yes nor no is lit, as this page has no cursor on them.
      return DrawItems(kLineYes, 2, -1, 192);
    case SetupFlow::kStarting:
    case SetupFlow::kHandshake:
      DrawMessage(kLineStarting, 100);
      DrawMessage(kLinePleaseWait, 140);
      return DrawSpinner();
    default: return;  // connecting and leaving: the background while the system works
  }
}

// The spinner turns once every 32 frames while the consoles start the game.
void SetupScene::DrawSpinner() {
  // Adds 8 a call: 31 calls reach 248, and the 32nd is capped at 255, which passes 254, shows the
  // next picture and starts again from 0.
  spinnerCount_ = std::min(spinnerCount_ + 8, 255);
  if (spinnerCount_ > 254) {
    spinnerFrame_ = (spinnerFrame_ + 1) % sm::kSpinnerFrames;
    spinnerCount_ = 0;
  }
  ground_.DrawSprite(156, 121, sm::kSpinnerCell, sm::kSpinnerCell, sm::kSpinnerX,
                     sm::kSpinnerY + sm::kSpinnerCell * spinnerFrame_);
}

void SetupScene::Draw() {
  ground_.DrawSprite(0, 0, 480, 272, 0, 0);
  const int page = flow_.GetPage();
  ground_.DrawSprite(140, 12, sm::kHeadingW, sm::kHeadingH, 0, sm::kHeadingY + sm::kHeadingH * Heading(page));
  switch (page) {
    case SetupFlow::kOwnCharacter:
    case SetupFlow::kOpponent: DrawCharacters(flow_.ValueCursor()); break;
    case SetupFlow::kOptions: DrawOptions(); break;
    // Pages that fade out draw the same content as the page before them, so the picture stays
    // still beneath the fade.
    case SetupFlow::kConfirm:
    case SetupFlow::kLeavingToMatch: DrawConfirm(); break;
    case SetupFlow::kFadeIn:
    case SetupFlow::kGameKind:
    case SetupFlow::kLeavingToTitle: DrawKinds(); break;
    default: DrawNetwork(page); break;
  }
  // Taken before StepFades so that the change to running is seen in the one call where it happens
  // and FadedIn is reported once. FadedOut is reported by each Draw that ends in kDone.
  const int before = step_;
  StepFades();
  if (before == kFadeIn && step_ == kRunning) flow_.FadedIn();
  if (step_ == kDone) flow_.FadedOut();
}

}  // namespace shogi
