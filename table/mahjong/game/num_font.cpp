/*
 * Turns a number into text once, at construction, and draws it character by character from a strip
 * of equal cells. Draw measures the whole text first, because centre and right alignment need its
 * width.
 */
#include "table/mahjong/game/num_font.h"

#include <cctype>

#include "table/engine/draw/drawable.h"

namespace {

constexpr int kCommaU = 180, kMinusU = 198, kPlusU = 216;  // texels

}  // namespace

// In "+12000" a comma goes in before "000"; the next run of three ends at the sign, the first
// character, so none follows. "-123" gets none because a sign precedes its third digit.
std::string GroupThousands(const std::string& text, int* commas) {
  std::string grouped;
  *commas = 0;
  for (int i = static_cast<int>(text.size()) - 1, run = 0; i >= 0; --i) {
    grouped.insert(grouped.begin(), text[i]);
    if (++run == 3 && i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1]))) {
      grouped.insert(grouped.begin(), ',');
      ++*commas;
      run = 0;
    }
  }
  return grouped;
}

numFontUtil::numFontUtil(Drawable* digits, int value, IPoint digitSize, bool grouping, bool sign)
    : digits_(digits), grouping_(grouping), digitSize_(digitSize) {
  // Zero gets no plus; a minus comes from std::to_string.
  plain_ = (sign && value >= 1 ? "+" : "") + std::to_string(value);
  grouped_ = GroupThousands(plain_, &commaCount_);
}

void numFontUtil::Draw(const IRect& rect, int align, uint32_t colour, int advance) const {
  if (!digits_) return;
  if (advance == -1) advance = digitSize_.x;
  const int commaAdvance = advance / 2;
  const int digitCount = static_cast<int>(plain_.size());
  // "+12,000" at advance 10 is 6 * 10 + 5 = 65 pixels wide.
  const int width = digitCount * advance + (grouping_ ? commaCount_ * commaAdvance : 0);
  int x = rect.x + (align == 2 ? rect.width - width : align == 1 ? (rect.width - width) / 2 : 0);
  digits_->SetColor(colour);
  for (char ch : Text()) {
    if (ch == ',') {
      digits_->Draw(x + 1, rect.y, commaAdvance, digitSize_.y, kCommaU, 0, kCell, kCellHeight);
      x += commaAdvance;
      continue;
    }
    const int u = ch == '-' ? kMinusU : ch == '+' ? kPlusU : (ch - '0') * kCell;
    digits_->Draw(x, rect.y, digitSize_.x, digitSize_.y, u, 0, kCell, kCellHeight);
    x += advance;
  }
}
