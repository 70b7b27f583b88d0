/*
 * Turns tagged text into at most 20 formation records and chooses the one a side should aim for.
 * LoadText calls Parse once per slot; Parse gathers a grid's lines for ReadGrid and closes the
 * record with FinishRecord. That last step must come before matching, because it strips the cell
 * markers and fills both the total and the second side's mirrored grids. SelectFor goes by
 * strategy name at the start of a standard game and later by MatchRatio plus weights. The pointers
 * it returns lead into the list, so a reload changes what they show.
 */
#include "table/shogi/engine/formation.h"

#include <algorithm>
#include <cstdlib>

#include "table/shogi/engine/sjis_text.h"

namespace shogi {
namespace {

// A longer line is cut to this length, but NextLine still moves past the whole of it, so the tail
// is not taken for a new line.
constexpr size_t kMaxLine = 2047;

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Next line without its CR LF; false at the end of the text.
bool NextLine(std::string_view text, size_t& pos, std::string_view& line) {
  if (pos >= text.size()) return false;
  size_t end = text.find('\n', pos);
  size_t stop = end == std::string_view::npos ? text.size() : end;
  size_t len = stop - pos;
  if (len > 0 && text[pos + len - 1] == '\r') --len;
  line = text.substr(pos, std::min(len, kMaxLine));
  pos = end == std::string_view::npos ? text.size() : end + 1;
  return true;
}

// At most one trailing space and then one trailing tab come off; whatever stands before them stays
// in the value.
std::string_view TrimValue(std::string_view v) {
  if (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  if (!v.empty() && v.back() == '\t') v.remove_suffix(1);
  return v;
}

int Number(std::string_view v) {
  int n = 0, sign = 1;
  size_t i = 0;
  if (i < v.size() && v[i] == '-') {
    sign = -1;
    ++i;
  }
  // The cap is tested before a digit is added, so n is at most 99999999 there and the result at
  // most 999999999, which fits an int. Parsing stops at the first non-digit, and text without
  // digits gives 0.
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9' && n < 100000000; ++i) n = n * 10 + (v[i] - '0');
  return sign * n;
}

// The index found here selects the grid, and MatchRatio looks grids up by piece kind, so the names
// must stay in the order of the kinds.
int GridKind(std::string_view two) {
  static const char* const names[8] = {"OU", "HI", "KA", "KI", "GI", "KE", "KY", "FU"};
  for (int k = 0; k < 8; ++k)
    if (two == names[k]) return k;
  return -1;
}

// Reads nine rows of a grid; false on a format error.
bool ReadGrid(Formation& f, int kind, const std::string& joined) {
  // 319 characters make eleven lines of 29. The first is skipped and the next nine are the rows;
  // the last character read is at 261 + 1 + 24 + 2 = 288.
  if (joined.size() <= 318) return false;
  for (int row = 0; row < 9; ++row) {
    size_t at = 29 + 29 * static_cast<size_t>(row);
    if (joined[at] != '|') return false;
    for (int col = 0; col < 9; ++col) {
      size_t cell = at + 1 + 3 * static_cast<size_t>(col);
      char marker = joined[cell], a = joined[cell + 1], b = joined[cell + 2];
      int value;
      if (a == '<' && b == '>') {
        value = 0;
      } else if (a >= '0' && a <= '9' && b >= '0' && b <= '9') {
        // A '*' is carried as an extra 100 until FinishRecord: "*15" is stored as 115, " 15" as
        // 15. The largest value, 199, still fits a byte.
        value = (a - '0') * 10 + (b - '0') + (marker == '*' ? 100 : 0);
      } else {
        return false;
      }
      f.grids[kind][38 + 17 * row + col] = static_cast<uint8_t>(value);
    }
  }
  return true;
}

// Only marked cells count towards the total: 115 becomes 15 and adds 15, while a plain 15 adds
// nothing. The second side gets the board turned by half, so square 38 maps to 220 - 38 = 182. A
// second run would find no markers and leave the total at 0.
void FinishRecord(Formation& f) {
  f.total = 0;
  for (int k = 0; k < 8; ++k)
    for (int sq = 0; sq < 221; ++sq) {
      int v = f.grids[k][sq];
      if (v > 99) {
        v -= 100;
        f.total += v;
      }
      f.grids[k][sq] = static_cast<uint8_t>(v);
      f.grids[8 + k][220 - sq] = static_cast<uint8_t>(v);
    }
}

bool IsStaticRookName(std::string_view p) {
  return p == sjis::kStaticRook || p == sjis::kYagura || p == sjis::kFunagakoi || p == sjis::kIbishaAnaguma ||
         p == sjis::kHidariMino;
}

}  // namespace

void FormationFile::Load(FormationFile& list, PackageReader& package) {
  std::string text;
  list.count = list.startCount = 0;
  if (!package.Read("FORM/Form.dat", text)) return;
  LoadText(list, text);
}

void FormationFile::LoadText(FormationFile& list, std::string_view text) {
  list.count = list.startCount = 0;
  size_t pos = 0;
  while (list.count < kMaxFormations) {
    Formation& f = list.formations[list.count];
    // The slot is parsed in place, so it is reset first to drop what an earlier load left. A
    // record that fails ends the load and is not counted; the ones before it stay.
    f = Formation{};
    if (!Parse(f, text, pos)) break;
    if (f.startForm) ++list.startCount;
    ++list.count;
  }
}

int FormationFile::Parse(Formation& f, std::string_view text, size_t& pos) {
  std::string_view line;
  int gridKind = -2;  // -2 outside a grid, -1 inside an unknown grid
  std::string joined;
  while (NextLine(text, pos, line)) {
    if (gridKind != -2) {
      // Inside a grid only a closing grid tag is recognised, and lines of an unknown grid are
      // gathered too but then dropped. Other tags met here are taken as grid text.
      if (StartsWith(line, "</K_")) {
        if (gridKind >= 0 && !ReadGrid(f, gridKind, joined)) return 0;
        gridKind = -2;
      } else {
        joined.append(line);
      }
      continue;
    }
    if (line.empty() || line[0] == '#' || line[0] == ' ' || StartsWith(line, "<FORM>")) continue;
    if (StartsWith(line, "</FORM>")) {
      if (f.name.empty()) return 0;
      FinishRecord(f);
      return 1;
    }
    auto value = [&](std::string_view tag) { return TrimValue(line.substr(tag.size())); };
    // The name is kept untrimmed, unlike the other text values, and FindByName compares it
    // exactly.
    if (StartsWith(line, "<NAME>")) f.name = std::string(line.substr(6));
    else if (StartsWith(line, "<BIG_GROUP>")) f.bigGroup = std::string(value("<BIG_GROUP>"));
    else if (StartsWith(line, "<GROUP>")) f.group = std::string(value("<GROUP>"));
    else if (StartsWith(line, "<NEXT>")) f.next = std::string(value("<NEXT>"));
    else if (StartsWith(line, "<START_FORM>")) f.startForm = value("<START_FORM>") == "YES";
    else if (StartsWith(line, "<BASE_POINT>")) f.basePoint = Number(value("<BASE_POINT>"));
    else if (StartsWith(line, "<OU_POS>")) f.kingFileWeight = Number(value("<OU_POS>"));
    else if (StartsWith(line, "<HISHA_POS>")) f.rookFileWeight = Number(value("<HISHA_POS>"));
    else if (StartsWith(line, "<AITE_HISHA_POS>")) f.enemyRookFileWeight = Number(value("<AITE_HISHA_POS>"));
    else if (StartsWith(line, "<OU_END_POS>")) {
      std::string_view v = value("<OU_END_POS>");
      bool digits = v.size() == 2 && v[0] >= '0' && v[0] <= '9' && v[1] >= '0' && v[1] <= '9';
      // The digits are column from the right, then row from the top: "28" gives 17 * 8 + 30 - 2 =
      // 164, which is row index 7, column index 7.
      f.targetKing = digits ? 17 * (v[1] - '0') + 30 - (v[0] - '0') : -1;
    } else if (StartsWith(line, "<K_") && line.size() >= 5) {
      gridKind = GridKind(line.substr(3, 2));
      joined.clear();
    }
  }
  return 0;
}

double FormationFile::MatchRatio(const Formation& f, const ShogiPosition& p, int side) {
  // Guards the division: a formation without marked cells matches nothing.
  if (f.total == 0) return 0;
  int sum = 0;
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    // Unmarked cells add to the sum though not to the total, so the ratio can exceed 1.
    if (e.side == side && e.square != kOff) sum += f.grids[side * 8 + e.kind][e.square];
  }
  return static_cast<double>(sum) / f.total;
}

bool FormationFile::IsComplete(const Formation& f, const ShogiPosition& p, int side) {
  // The cast matters at the border: 40 of 50 gives a double just below 0.8f, but rounded to float
  // it equals 0.8f and counts as complete.
  return static_cast<float>(MatchRatio(f, p, side)) >= 0.8f;
}

const Formation* FormationFile::FindByName(const FormationFile& list, std::string_view name) {
  for (int i = 0; i < list.count; ++i)
    if (list.formations[i].name == name) return &list.formations[i];
  return nullptr;
}

const Formation* FormationFile::SelectFor(const ShogiPosition& p, int s, const FormationFile& list,
                                          std::string_view name, const std::function<int()>& random) {
  if (list.count == 0) return nullptr;
  const Formation* chosen = nullptr;
  if (p.standardStart == 1 && p.ply < 2) {
    bool big = name == sjis::kStaticRook || name == sjis::kRangingRook;
    if (name != sjis::kAnyStrategy && !big) {
      for (int i = 0; i < list.count && !chosen; ++i)
        if (list.formations[i].startForm && list.formations[i].group == name) chosen = &list.formations[i];
    } else {
      auto eligible = [&](const Formation& f) { return f.startForm && (!big || f.bigGroup == name); };
      int n = 0;
      for (int i = 0; i < list.count; ++i) n += eligible(list.formations[i]);
      // Returning here also keeps the modulo below from dividing by zero.
      if (n == 0) return nullptr;
      // With three eligible formations a draw of 7 gives r = 1, and the countdown stops at the
      // second one.
      int r = random() % n;
      for (int i = 0; i < list.count && !chosen; ++i)
        if (eligible(list.formations[i]) && r-- == 0) chosen = &list.formations[i];
    }
  } else {
    std::string_view q = name.empty() ? std::string_view() : IsStaticRookName(name) ? sjis::kStaticRook : sjis::kRangingRook;
    const Formation *best = nullptr, *bestGroup = nullptr, *bestBig = nullptr;
    float mBest = 0, mGroup = 0, mBig = 0;
    int king = FindKing(p, s);
    for (int i = 0; i < list.count; ++i) {
      const Formation& F = list.formations[i];
      float g = 1.5f * static_cast<float>(MatchRatio(F, p, s));
      // A ratio of 0.6 gives g = 0.9, and a base point of 4 lifts m to 1.0.
      float m = g + 0.025f * static_cast<float>(F.basePoint);
      if (king >= 0) {
        int t = ColOf(p.pieces[king].square);
        // The file distance from the centre is signed from the side's own view. For side 0 a king
        // on column 7 with weight 2 adds 3 * 2 / 20 = 0.3; on column 4 the term is 0.
        m += static_cast<float>((s == 0 ? t - 4 : 4 - t) * F.kingFileWeight) / 20;
      }
      bool haveRook = false, haveEnemy = false;
      float rookTerm = 0, enemyTerm = 0;
      for (int j = 0; j < p.pieceCount; ++j) {
        const PieceEntry& e = p.pieces[j];
        if (e.kind != kRook || e.square == kOff) continue;
        int col = ColOf(e.square);
        if (e.side == s) {
          float sign = (s == 0 ? col >= 5 : col <= 3) ? 1.0f : -1.0f;
          float v = sign * static_cast<float>(F.rookFileWeight) * 0.5f / 10;
          // The best rook counts when there are several. The flag is needed because a single
          // rook's term may be negative and would lose to the initial 0.
          if (!haveRook || v > rookTerm) rookTerm = v;
          haveRook = true;
        } else {
          float sign = (s == 0 ? col <= 3 : col >= 5) ? -1.0f : 1.0f;
          float v = sign * static_cast<float>(F.enemyRookFileWeight) * 0.5f / 10;
          if (!haveEnemy || v > enemyTerm) enemyTerm = v;
          haveEnemy = true;
        }
      }
      m += rookTerm + enemyTerm;
      // The first bound asks for a ratio above one third, so weights alone cannot bring in a
      // formation that hardly fits the board.
      if (!(g > 0.5f && m > 0.8f)) continue;
      if (!best || m > mBest) best = &F, mBest = m;
      if (F.group == name && (!bestGroup || m > mGroup)) bestGroup = &F, mGroup = m;
      if (F.bigGroup == q && (!bestBig || m > mBig)) bestBig = &F, mBig = m;
    }
    // The wanted group wins if it trails the best by less than 0.4, then the wider group on the
    // same terms: 1.2 against 1.5 is close enough, 1.0 is not. With no candidate the result is
    // null.
    if (bestGroup && mBest - mGroup < 0.4f) chosen = bestGroup;
    else if (bestBig && mBest - mBig < 0.4f) chosen = bestBig;
    else chosen = best;
  }
  // A finished formation hands over to its successor, one step only; a successor name not in the
  // list gives null.
  if (chosen && IsComplete(*chosen, p, s) && !chosen->next.empty()) chosen = FindByName(list, chosen->next);
  return chosen;
}

}  // namespace shogi
