// Building and loading the mahjong table.
#include "table/mahjong/game/action_dialog.h"
#include "table/mahjong/game/hai_draw_list.h"
#include "table/mahjong/game/seats.h"
#include "table/mahjong/game/table.h"
#include "table/mahjong/game/table_setup.h"

namespace {

// Shift-JIS names of characters 0-7.
const char* const kCharacterNames[kCharacters] = {
    "\x83\x6e\x83\x57\x83\x81",                  // "ハジメ"
    "\x83\x41\x83\x54\x83\x7e",                  // "アサミ"
    "\x83\x54\x83\x54\x83\x4c",                  // "ササキ"
    "\x83\x8c\x83\x43\x83\x52",                  // "レイコ"
    "\x83\x5a\x83\x43\x83\x57",                  // "セイジ"
    "\x83\x4c\x83\x88\x83\x47",                  // "キヨエ"
    "\x83\x63\x83\x8b\x83\x4a\x83\x81",          // "ツルカメ"
    "\x83\x4f\x83\x8a\x83\x93\x90\xaf\x90\x6c",  // "グリン星人"
};

// The yaku in the order the winning-hand window lists them.
constexpr int kYakuOrder[kYakuCount] = {0,  11, 1,  6,  7,  8,  9,  10, 5,  2,  4,  3,  12, 13, 14, 15,
                                        44, 16, 17, 18, 19, 20, 21, 23, 24, 25, 26, 28, 27, 29, 30, 31,
                                        32, 33, 34, 35, 36, 37, 38, 39, 40, 22, 45, 43, 41, 42, 46, 47};

// Searches kYakuOrder for the yaku and returns the position where it stands, so yaku 11 has rank 1
// and yaku 44 has rank 16.
int YakuRank(int yaku) {
  for (int rank = 0; rank < kYakuCount; ++rank)
    if (kYakuOrder[rank] == yaku) return rank;
  return kYakuCount;  // an unknown yaku lists last
}

// Centred at 80 % on their lines of the seat-draw window; the third replaces the first two once
// the local player has drawn.
void LoadSeatDrawTexts(fontTexture (&texts)[3], const FontFace& face) {
  const char* const lines[3] = {
      "\x8f\xea\x8f\x8a\x82\xf0\x8c\x88\x82\xdf\x82\xdc\x82\xb7",
      "\x94\x43\x88\xd3\x82\xcc\x94\x76\x82\xf0\x91\x49\x91\xf0\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2",
      "\x91\xce\x90\xed\x91\x8a\x8e\xe8\x82\xaa\x91\x49\x91\xf0\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7",
  };
  // The first two lines show together at 63 and 81; the third stands alone, so it sits about
  // midway at 71. All end above the rule that DrawSeatDraw draws at y 104.
  const int lineY[3] = {63, 81, 71};  // pixels
  for (int k = 0; k < 3; ++k) {
    texts[k].SetText(face, lines[k]);
    texts[k].SetPercent(80);
    texts[k].SetAlign(fontTexture::kCentre);
    // The box's middle is 40 + 130 = 170, the same as the window's 38 + 132, so centred text lines
    // up with the frame.
    texts[k].SetBox({40, lineY[k], 260, 18});
    texts[k].UpdateLayout();
  }
}

// The order of the words is tied to shownDrawnHand, which DrawDrawnHand uses as the index: state
// 47 shows entry 0 and states 49-52 show entries 1-4, so state 50 gives 50 - 48 = 2. Reordering
// them needs a change there too.
void LoadDrawnHandTexts(fontTexture (&texts)[5], const FontFace& face) {
  const char* const words[5] = {
      "\x97\xac\x8b\xc7",                                          // "流局"
      "\x8e\x6c\x9e\xc8\x8e\x5a\x97\xb9\x97\xac\x8b\xc7",              // "四槓算了流局"
      "\x8e\x6c\x89\xc6\x97\xa7\x92\xbc\x97\xac\x8b\xc7",              // "四家立直流局"
      "\x8e\x4f\x89\xc6\x98\x61\x97\xac\x8b\xc7",                      // "三家和流局"
      "\x8e\x6c\x95\x97\x94\x76\x98\x41\x91\xc5\x97\xac\x8b\xc7",      // "四風牌連打流局"
  };
  for (int k = 0; k < 5; ++k) {
    texts[k].SetText(face, words[k]);
    texts[k].SetPercent(85);
    texts[k].SetAlign(fontTexture::kCentre);
    texts[k].SetBox({98, 126, 144, 60});
    texts[k].UpdateLayout();
  }
}

constexpr uint32_t kSeatColours[4] = {0xffa95797, 0xffdc9134, 0xff873eea, 0xff13a443};  // ABGR

// Makes the seat object for the planned kind and hands its ownership to the caller. A kind not
// listed gives null, and BuildSeats dereferences the result at once, so a plan must hold one of
// these four kinds.
std::unique_ptr<Player> NewSeat(tg_jyantaku* table, int seat, const SeatPlan& plan, const FontFace& face,
                                const TableSettings& settings) {
  switch (plan.kind) {
    case kSeatHuman: return std::make_unique<HumanPlayer>(table, seat, &face);
    case kSeatComputer: return std::make_unique<NPCPlayer>(table, seat, plan.pluginKind);
    case kSeatAdhocComputer: return std::make_unique<AdhocNPCPlayer>(table, seat, plan.pluginKind);
    case kSeatAdhocHuman: {
      // The nickname arrives as seven 16-bit units, low byte first: bytes 0x42, 0x30 become
      // 0x3042.
      uint16_t units[7] = {};
      for (int u = 0; u < 7; ++u) units[u] = static_cast<uint16_t>(settings.memberNames[plan.member & 3][2 * u] |
                                                                    settings.memberNames[plan.member & 3][2 * u + 1] << 8);
      return std::make_unique<AdhocHumanPlayer>(table, seat, plan.character, &face, NicknameSjis(units, 7));
    }
  }
  return nullptr;
}

}  // namespace

// The call menu is there before Load: the round flow offers the local player its calls on any
// table, and Load only renders the labels.
tg_jyantaku::tg_jyantaku() : actionDialog(std::make_unique<tgActionDialog>()) {}

// The seats go first: their decision threads may still read the table's other parts.
tg_jyantaku::~tg_jyantaku() {
  for (auto& seat : ownedSeats) seat.reset();
}

// The table is left as it was when the seat plan fails. After that the order matters: the tile
// sprites come before the draw list made from them, and the name texts before the seats that get
// pointers to them.
bool tg_jyantaku::Load(const Package& package, const FontFace& face, const TableSettings& settings) {
  SeatPlan plan[4];
  const bool seated = settings.adhoc ? PlanAdhoc(settings.memberBytes, settings.ownSeat, plan)
                                     : PlanSinglePlay(settings.seatCharacter, plan);
  if (!seated) return false;

  basePicture.Load(package, "private/image/base.gim");
  itemPicture.Load(package, "private/image/baseitem.gim");
  charPicture.Load(package, "private/image/charbase.gim");
  numberPicture.Load(package, "private/image/number.gim");
  digitText.Render(face);
  haiSprite = std::make_unique<HaiSprite>();
  haiSpriteMini = std::make_unique<HaiSpriteMini>();
  haiSprite->Load(package);
  haiSpriteMini->Load(package);

  // The raw bytes are kept next to the decoded rules because ApplyRuleBytes and the win evaluation
  // read single bits from them.
  const TableRules tableRules = ReadTableRules(settings.rules);
  for (int b = 0; b < 4; ++b) ruleBytes[b] = settings.rules[b];
  for (int suit = 0; suit < 3; ++suit) redFives[suit] = tableRules.redFives[suit];
  uma = tableRules.uma;
  yakitoriPenalty = tableRules.yakitoriPenalty;
  ownedWall = std::make_unique<YamaHai>();
  ownedWall->Init(tableRules.wallRedByte, face);
  wall = ownedWall.get();
  drawList = std::make_unique<HaiDrawList>(*haiSprite, *haiSpriteMini);
  actionDialog->Load(face);
  bubbles.Load(face);
  LoadSeatDrawTexts(seatDrawText, face);
  LoadDrawnHandTexts(drawnHandText, face);
  windowTexts.Load(face);
  returnTitle.Load(package, face);
  timesText.SetText(face, "\x81\x7e");  // "×"

  for (int c = 0; c < kCharacters; ++c) {
    nameText[c].SetText(face, kCharacterNames[c]);
    nameText[c].SetPercent(kNamePercent);
  }
  BuildSeats(plan, package, face, settings);
  // Which member's block speaks for each seat of an ad-hoc table.
  for (int s = 0; s < 4 && settings.adhoc; ++s) seat[s]->adhocNumber = plan[s].member;

  roundIndex = honba = deposit = 0;
  turnSeat = -1;
  dealer = 0;
  int32_t han[kYakuCount];
  BuildHanTable(tableRules.yaku, han);
  for (int yaku = 0; yaku < kYakuCount; ++yaku) rules.han[yaku] = static_cast<int16_t>(han[yaku]);
  ApplyRuleBytes();
  roundState = 0;
  return true;
}

void tg_jyantaku::ApplyRuleBytes() {
  // Three bits spread over two bytes: the top bit of byte 2 becomes bit 0, the low two bits of
  // byte 3 become bits 1-2. Bytes 0x80 and 0x01 give 1 | 2 = 3; the range is 0-7.
  twoHanMinimum = (ruleBytes[2] >> 7 & 1) | (ruleBytes[3] & 3) << 1;
  rules.pinfuOnTsumo = 1;
  rules.roundUp1920 = 0;
  rules.uraDora = 1;
  // Of the low two bits of byte 1 only the value 2 turns this on; 0, 1 and 3 leave it off.
  rules.kanUraDora = (ruleBytes[1] & 3) == 2;
  rules.redDora = 1;
}

// A strict order fit for sorting: two unknown yaku share rank kYakuCount, so neither comes before
// the other.
bool tg_jyantaku::YakuBefore(int a, int b) { return YakuRank(a) < YakuRank(b); }

// ownedSeats holds the seats; seat, players and human only point at them, so those pointers are
// good just until ownedSeats is reset.
void tg_jyantaku::BuildSeats(const SeatPlan plan[4], const Package& pictures, const FontFace& face,
                             const TableSettings& settings) {
  for (int s = 0; s < 4; ++s) {
    ownedSeats[s] = NewSeat(this, s, plan[s], face, settings);
    Player& p = *ownedSeats[s];
    p.SetCharacter(&pictures, &nameText[plan[s].character], plan[s].character, kSeatColours[s]);
    p.SetSeat(s);
    p.score = kStartingPoints;
    seat[s] = &p;
    players.Add(&p);
    if (plan[s].kind == kSeatHuman) human = &p;
  }
  // Renumbering waits until all four seats are in the list, and humanIndex is looked up after it.
  players.Renumber();
  humanIndex = players.FindHuman();
}
