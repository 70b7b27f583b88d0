/*
 * Draws the mahjong help screens as pictures: five information pages and a two-page help for the
 * table. InfoPage and TableHelpPage pick a page builder, which starts from Frame for the ground,
 * heading and footer and then fills the body through Lines or Columns. The yaku lists are not
 * written out by hand: their han values come from kDefaultHanTable, and IsLimit decides which of
 * the two lists a yaku belongs to. The builders keep no state between calls, so pages can be drawn
 * in any order.
 */
#include "table/mahjong/data/help_pages.h"

#include <algorithm>

#include "table/mahjong/hand_result.h"

namespace mahjong_members {

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;

constexpr uint32_t kInk = Rgba(30, 30, 40), kBand = Rgba(30, 90, 60), kBandInk = Rgba(255, 255, 255),
                   kRuleLine = Rgba(150, 140, 120), kMarkInk = Rgba(160, 40, 30);
constexpr int kWidth = 480, kHeight = 272, kBandHeight = 32, kFooterY = 250;  // pixels
// Twelve body lines fill the page: 42 + 12 * 17 = 246, exactly where Frame draws the line above
// the footer. Lines does not check for this, so a longer text would run into the footer.
constexpr int kBodyTop = 42, kBodyLeft = 18, kBodyPixels = 14, kBodyStep = 17;       // pixels
constexpr int kListPixels = 12, kListStep = 13;                                       // pixels

// The yaku as the result window names them, by yaku number.
const char* const kYakuNames[kYakuCount] = {
    "立直", "一発", "平和", "一盃口", "断公九", "飜牌", "門前清模和", "海底撈月",
    "河底撈魚", "嶺上開花", "槍槓", "ダブル立直", "七対子", "全帯公", "一気通貫", "三色同順",
    "三色同刻", "対々和", "三暗刻", "三槓子", "小三元", "混老頭", "三連刻", "二盃口",
    "混一色", "純全帯公", "清一色", "人和", "天和", "地和", "大三元", "字一色",
    "四喜和", "清老頭", "四槓子", "緑一色", "四暗刻", "国士無双", "九連宝燈", "十三不塔",
    "大車輪", "流し満貫", "ドラ", "四連刻", "一色三順", "一色四順", "百万石", "八連荘",
};

// Each han value takes four bits of a table entry, so it can reach 15. The code compares with >=
// and treats anything from 13 up as a limit hand.
constexpr int kYakuman = 13;  // han of a limit hand in the han table

// Whether a rule option must be switched on for the yaku to count.
bool ByOption(int yaku) {
  for (int y : {kSanrenkou, kIsshokuSanjun, kSuurenkou, kIsshokuYonjun, kDaisharin, kHyakumangoku, kParenchan})
    if (y == yaku) return true;
  return false;
}

std::string Han(int han) { return std::to_string(han) + "翻"; }

// Builds the value text from the closed han in bits 0 to 3 and the open han in bits 4 to 7. An
// entry of 0x23 is 3 han closed and 2 open, giving "3翻（鳴き2翻）"; 0x01 has no open value and gives
// "1翻（門前）"; 0x22 gives plain "2翻".
std::string Value(int yaku) {
  const int closed = kDefaultHanTable[yaku] & 0xF, open = kDefaultHanTable[yaku] >> 4 & 0xF;
  std::string value;
  if (closed >= kYakuman) {
    value = open >= kYakuman ? "役満" : "役満（門前）";
  } else if (yaku == kNagashi) {
    // This yaku shows a fixed payment name, so the han in its table entry never reaches the page
    // unless it is a limit value, which the branch above takes first.
    value = "満貫";
  } else {
    value = Han(closed) + (open == 0 ? "（門前）" : open < closed ? "（鳴き" + Han(open) + "）" : "");
  }
  // Tanyao is not in ByOption's list, so its mark is added here, and it still gets only one.
  if (yaku == kTanyao) value += "＊";
  return value + (ByOption(yaku) ? "＊" : "");
}

// Nagashi is let in by number, whatever its han, so it is listed beside the limit hands although
// its value reads "満貫".
bool IsLimit(int yaku) { return (kDefaultHanTable[yaku] & 0xF) >= kYakuman || yaku == kNagashi; }

// The page's frame: the ground, the heading on its band, the page turn and the key that closes.
Canvas Frame(uint32_t ground, const std::string& heading, int page, int pages, const std::string& close) {
  // The canvas is larger than the page: only the top left 480 by 272 pixels are painted, and the
  // rest keeps its initial 0.
  Canvas c(512, 512, 0);
  c.Fill(0, 0, kWidth, kHeight, ground);
  c.Fill(0, 0, kWidth, kBandHeight, kBand);
  c.Text(14, 7, 18, kBandInk, heading);
  c.Fill(10, kFooterY - 4, kWidth - 20, 1, kRuleLine);
  c.Text(14, kFooterY, 13, kInk, "↑↓：ページ　×：" + close);
  const std::string number = std::to_string(page + 1) + " / " + std::to_string(pages);
  // Measuring the number first lets it end 14 pixels from the right edge however many digits it
  // has. The page argument counts from 0, so page 0 of 5 reads "1 / 5".
  c.Text(kWidth - 14 - tools::pictures::TextWidth(13, number), kFooterY, 13, kInk, number);
  return c;
}

// Lines of text down the page; a line starting with "■" is a subheading in the mark's colour.
int Lines(Canvas& c, int y, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const bool mark = line.rfind("■", 0) == 0;
    c.Text(kBodyLeft, y, kBodyPixels, mark ? kMarkInk : kInk, line, kWidth - 2 * kBodyLeft);
    y += kBodyStep;
  }
  return y;
}

// A list in columns of `rows` entries, from (x, y).
void Columns(Canvas& c, int y, int rows, const std::vector<std::string>& entries) {
  // Rounds up so that a partly filled last column still gets its width: 30 entries in rows of 14
  // make (30 + 13) / 14 = 3 columns of 148 pixels. An empty list makes 0 columns, and the max
  // below then prevents a division by zero.
  const int columns = (static_cast<int>(entries.size()) + rows - 1) / rows;
  const int width = (kWidth - 2 * kBodyLeft) / std::max(1, columns);
  for (size_t i = 0; i < entries.size(); ++i) {
    // Entries run down a column before moving right: with 14 rows, entry 15 lands in column 1, row
    // 1.
    const int column = static_cast<int>(i) / rows, row = static_cast<int>(i) % rows;
    c.Text(kBodyLeft + column * width, y + row * kListStep, kListPixels, kInk, entries[i], width - 6);
  }
}

Canvas HowToPlay(int page, int pages, uint32_t ground, const std::string& close) {
  Canvas c = Frame(ground, "麻雀のあそびかた", page, pages, close);
  Lines(c, kBodyTop, {
      "4人で打ち、持ち点25000点から始めて点数を競います。",
      "■牌：萬子・筒子・索子の一〜九と、字牌（東南西北・白發中）",
      "各4枚の136枚。赤い五はドラ1枚として数えます。",
      "■手番：山から1枚ツモり、手牌から1枚捨てます。",
      "■アガリ：4つの面子と1つの雀頭で14枚そろえると和了です。",
      "面子は順子（同じ種類の連続3枚）か刻子（同じ牌3枚）。",
      "七対子（7組の対子）と国士無双も和了の形です。",
      "和了には役が1つ以上必要です（ドラは役になりません）。",
      "■フリテン：自分の捨て牌で待つ牌ではロンできません。",
      "■親：東家が親です。親が和了るか流局でテンパイなら連荘、",
      "そうでなければ親が移ります。東場・南場で終わります。",
  });
  return c;
}

Canvas Calls(int page, int pages, uint32_t ground, const std::string& close) {
  Canvas c = Frame(ground, "鳴き・リーチ・和了", page, pages, close);
  Lines(c, kBodyTop, {
      "■ポン：他家の捨て牌で刻子を作ります。",
      "■チー：上家（左の人）の捨て牌で順子を作ります。",
      "■カン：同じ牌4枚。暗槓・明槓・加槓の後は嶺上牌をツモり、",
      "新しいドラ表示牌がめくれます。",
      "■リーチ：門前でテンパイのとき1000点を出して宣言します。",
      "以後は手を変えられません。和了ると裏ドラも数えます。",
      "■ロン：他家の捨て牌で和了ります。振り込んだ人が払います。",
      "■ツモ：自分のツモで和了ります。3人が分けて払います。",
      "■流局：山がなくなると、テンパイの人にノーテン罰符が入ります。",
      "■流す：第一ツモで么九牌が9種類以上あれば流局にできます。",
      "鳴くと門前の役はなくなり、一部の役は1翻下がります。",
  });
  return c;
}

Canvas HanList(int page, int pages, uint32_t ground, const std::string& close) {
  Canvas c = Frame(ground, "役の一覧（1翻〜6翻）", page, pages, close);
  Columns(c, kBodyTop, 14, HanYakuLines());
  // The note sits right under the 14 rows, at 42 + 14 * 13 + 2 = 226, clear of the footer line at
  // 246. Changing the row count means changing it here too.
  c.Text(kBodyLeft, kBodyTop + 14 * kListStep + 2, 12, kMarkInk, "（門前）は鳴くとつかない役　＊はルール設定による");
  return c;
}

Canvas LimitsAndScoring(int page, int pages, uint32_t ground, const std::string& close) {
  Canvas c = Frame(ground, "役満・点数の計算", page, pages, close);
  Columns(c, kBodyTop, 7, LimitYakuLines());
  // The text starts below the seven list rows, at 42 + 7 * 13 + 6 = 139, which leaves room for six
  // lines above the footer line.
  Lines(c, kBodyTop + 7 * kListStep + 6, {
      "■点数：符と翻から計算します。子の満貫は8000点、親は12000点。",
      "5翻 満貫、6〜7翻 跳満、8〜10翻 倍満、11〜12翻 三倍満、13翻 役満。",
      "■ツモ：子は親が半分、子が4分の1ずつ払います。",
      "■本場：1本につき300点が加わります。リーチ棒は和了者のものです。",
      "■終局：点数に順位のウマを加えて、最終順位が決まります。",
  });
  return c;
}

Canvas Controls(int page, int pages, uint32_t ground, const std::string& close) {
  Canvas c = Frame(ground, "操作方法とルール設定", page, pages, close);
  Lines(c, kBodyTop, {
      "■対局中の操作",
      "←→：捨てる牌を選ぶ　　○：捨てる・決定",
      "×：ツモ牌に戻る・鳴きをパス　　△：リーチ・カン・ツモ・流すのメニュー",
      "↑↓：メニューを選ぶ　　START：ポーズ",
      "SELECT：ヘルプ　　□：この対局のルールを見る",
      "■ルール設定（フリー対局）",
      "対戦形式（東風戦・半荘戦）、赤伍萬子・筒子・索子、クイタン、",
      "カンドラ、ウマ、ワレメ、役満の複合、流し満貫、百万石、大車輪、",
      "三連刻、四連刻、焼き鳥、八連荘、親の継続、二翻縛り、",
      "ハコ（ぶっとび）、4人リーチ流局、ダブルロン、オーラスの親あがり。",
  });
  return c;
}

}  // namespace

std::vector<std::string> HanYakuLines() {
  std::vector<std::string> lines;
  for (int yaku = 0; yaku < kYakuCount; ++yaku)
    if (yaku != kDora && !IsLimit(yaku)) lines.push_back(std::string(kYakuNames[yaku]) + "　" + Value(yaku));
  return lines;
}

std::vector<std::string> LimitYakuLines() {
  std::vector<std::string> lines;
  for (int yaku = 0; yaku < kYakuCount; ++yaku)
    if (IsLimit(yaku)) lines.push_back(std::string(kYakuNames[yaku]) + "　" + Value(yaku));
  return lines;
}

Canvas InfoPage(int n) {
  constexpr int kPages = 5;
  // The ground is looked up before the switch, so n has to be a valid index, 0 to 4, even though
  // the switch has a default.
  const uint32_t ground = kInfoGrounds[n];
  switch (n) {
    case 0: return HowToPlay(n, kPages, ground, "もどる");
    case 1: return Calls(n, kPages, ground, "もどる");
    case 2: return HanList(n, kPages, ground, "もどる");
    case 3: return LimitsAndScoring(n, kPages, ground, "もどる");
    default: return Controls(n, kPages, ground, "もどる");
  }
}

Canvas TableHelpPage(int n) {
  // Reuses two of the information pages with their own grounds, numbering and closing word. Any n
  // other than 0 gives the second page.
  return n == 0 ? Controls(0, 2, kHelpGrounds[0], "とじる") : HanList(1, 2, kHelpGrounds[1], "とじる");
}

}  // namespace mahjong_members
