// Text labels, text drawing helpers and the koi-koi option texts.
#include "table/engine/text/labels.h"

#include "platform/graphics/gu.h"

// Lays out and draws pre-rendered Shift-JIS texts for the option scene. A label renders its text
// once, then derives a destination and a source rectangle from its box, scale and alignment; the
// helper draws parts of a sprite it does not own. The option set combines both: its constructor
// renders the help lines and the digit strip, while names, descriptions and values need
// RefreshTexts before they can be drawn. Drawing then picks a line or a glyph cell out of the
// finished texture.
const char OptionTextSet::kDigits[] =
    "\x82O\x82P\x82Q\x82R\x82S\x82T\x82U\x82V\x82W\x82X\x81" "C\x81|\x81{\x81^";  // ０１２３４５６７８９，－＋／

// Entries 3, 4 and 5 belong together: DrawHelp puts 3 in front of 4 or 5. Literals are split after
// some escapes because a hex escape would otherwise swallow a following letter such as B as
// another digit.
const char* const OptionTextSet::kHelp[6] = {
    "\x83v\x83\x8C\x81[\x83\x84\x81[\x82\xCC\x83L\x83\x83\x83\x89\x83N\x83^\x81[\x83O\x83\x89\x83t\x83" "B\x83" "b\x83N\x82\xF0\x91I\x91\xF0\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2",  // プレーヤーのキャラクターグラフィックを選択してください
    "\x91\xCE\x90\xED\x91\x8A\x8E\xE8(CPU)\x82\xF0\x91I\x91\xF0\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2",  // 対戦相手(CPU)を選択してください
    "\x83I\x83v\x83V\x83\x87\x83\x93\x82\xE2\x83\x8B\x81[\x83\x8B\x82\xF0\x90\xDD\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2",  // オプションやルールを設定してください
    "\x8F\xE3\x8BL\x82\xCC\x90\xDD\x92\xE8\x82\xC5\x83Q\x81[\x83\x80\x82\xF0\x8Ds\x82\xA2\x82\xDC\x82\xB7\x81" "B ",  // 上記の設定でゲームを行います。 
    "\x81\x9B\x83{\x83^\x83\x93\x82\xF0\x89\x9F\x82\xB7\x82\xC6\x83Q\x81[\x83\x80\x82\xF0\x8AJ\x8En\x82\xB5\x82\xDC\x82\xB7",  // ○ボタンを押すとゲームを開始します
    "\x81\x9B\x83{\x83^\x83\x93\x82\xF0\x89\x9F\x82\xB7\x82\xC6\x95\x94\x89\xAE\x82\xF0\x8D\xEC\x90\xAC\x82\xB5\x82\xDC\x82\xB7",  // ○ボタンを押すと部屋を作成します
};

// The index is the option number and must stay in step with kDescriptions and kValues.
const char* const OptionTextSet::kNames[6] = {
    "\x91\xCE\x90\xED\x89\xF1\x90\x94",  // 対戦回数
    "\x93\xAF\x8C\x8E\x82R\x96\x87",  // 同月３枚
    "\x89J\x93\xFC\x8El\x8C\xF5",  // 雨入四光
    "\x89\xD4\x8C\xA9\x8E\xF0\x81" "E\x8C\x8E\x8C\xA9\x8E\xF0",  // 花見酒・月見酒
    "\x89J\x97\xAC\x82\xEA",  // 雨流れ
    "\x94t\x82\xCD\x83J\x83X\x82\xC6\x82\xB5\x82\xC4\x82\xE0\x88\xB5\x82\xA4",  // 杯はカスとしても扱う
};

const char* const OptionTextSet::kDescriptions[6] = {
    "\x82P\x83Q\x81[\x83\x80\x82\xCC\x89\xF1\x90\x94\x82\xF0\x90\xDD\x92\xE8\x82\xB5\x82\xDC\x82\xB7\x81" "B",  // １ゲームの回数を設定します。
    "\x8E\xE8\x8E" "D\x82\xC9\x93\xAF\x82\xB6\x8C\x8E\x82\xCC\x8E" "D\x82\xAA\x82R\x96\x87\x82\xA0\x82\xC1\x82\xBD\x8F\xEA\x8D\x87\x82\xCC\x8F\x88\x97\x9D\x82\xF0\x90\xDD\x92\xE8\x82\xB5\x82\xDC\x82\xB7\x81" "B",  // 手札に同じ月の札が３枚あった場合の処理を設定します。
    "\x89J\x82\xCC\x8C\xF5\x8E" "D\x81{\x82R\x8C\xF5\x96\xF0\x82\xCD\x81w\x89J\x93\xFC\x8El\x8C\xF5\x81x\x82\xC6\x82\xC8\x82\xE8\x82\xDC\x82\xB7\x81" "B",  // 雨の光札＋３光役は『雨入四光』となります。
    "\x8D\xF7\x82\xA9\x83X\x83X\x83L\x82\xCC\x8C\xF5\x8E" "D\x81{\x94t\x8E" "D\x82\xCD\x88\xEA\x94t\x96\xF0\x82\xC9\x82\xC8\x82\xE8\x82\xDC\x82\xB7\x81" "B",  // 桜かススキの光札＋杯札は一杯役になります。
    "\x89J\x82\xCC\x8C\xF5\x8E" "D\x82\xC5\x88\xEA\x94t\x96\xF0\x82\xAA\x97\xAC\x82\xEA\x82\xDC\x82\xB7\x81" "B",  // 雨の光札で一杯役が流れます。
    "\x94t\x8E" "D\x82\xF0\x83^\x83l\x82\xBE\x82\xAF\x82\xC5\x82\xC8\x82\xAD\x83J\x83X\x82\xC6\x82\xB5\x82\xC4\x82\xE0\x90\x94\x82\xA6\x82\xDC\x82\xB7\x81" "B",  // 杯札をタネだけでなくカスとしても数えます。
};

// The carriage returns split an entry into lines, and the line number is the value number: in
// entry 0, value 2 is the third line, twelve rounds. Reordering the choices changes what DrawValue
// shows for a number.
const char* const OptionTextSet::kValues[6] = {
    "\x82R\x89\xF1\r\x82U\x89\xF1\r\x82P\x82Q\x89\xF1",  // ３回/６回/１２回
    "\x82\xBB\x82\xCC\x82\xDC\x82\xDC\r\x94z\x82\xE8\x92\xBC\x82\xB5",  // そのまま/配り直し
    "\x82\xA0\x82\xE8\r\x82\xC8\x82\xB5",  // あり/なし
    "\x82\xA0\x82\xE8\r\x82\xC8\x82\xB5",  // あり/なし
    "\x82\xA0\x82\xE8\r\x82\xC8\x82\xB5",  // あり/なし
    "\x82\xA0\x82\xE8\r\x82\xC8\x82\xB5",  // あり/なし
};

namespace {

constexpr IRect kHelpBox{0, 251, 480, 20};  // pixels
constexpr int kHelpPercent = 80;
// Used as the source height and, scaled, as the drawn height, whatever height the line itself
// measures.
constexpr int kOptionLineHeight = 17;      // pixels of a name or value row drawn
constexpr int kDigitCell = 18;             // pixels between digit glyphs
constexpr int kDigitRow = 20;              // pixels
// The slash is the fourteenth glyph of kDigits, so it starts at 13 * 18 = 234. Inserting a glyph
// before it, or changing the cell width, moves it.
constexpr int kSlashSource = 234;          // x of the slash glyph
constexpr int kScreenWidth = 480;          // pixels

}  // namespace

// Replaces the sprite, so a pointer taken earlier from GetDrawable is dead afterwards. Only the
// pointer to the text is kept, not a copy. The layout is not recomputed here: call this before
// SetBox, or call UpdateLayout afterwards.
void fontTexture::SetText(const FontFace& face, const char* sjis, int pitch) {
  drawable_ = std::make_unique<TextSprite>(face);
  drawable_->SetTextSjis(sjis);
  drawable_->Render(0, -1, -1, pitch, 1);
  text_ = sjis;
  const LineRect line = drawable_->GetLineRect(0);
  extent_ = {line.x, line.y, line.width, line.height};
}

void fontTexture::SetPercent(int percent) {
  percent_ = percent;
  UpdateLayout();
}

void fontTexture::SetAlign(int align) {
  align_ = align;
  UpdateLayout();
}

// Until a box that is not zero is set, the other setters just store their value; from then on they
// may come in any order, as each recomputes the layout.
void fontTexture::SetBox(const IRect& box) {
  box_ = box;
  UpdateLayout();
}

void fontTexture::SetClip(uint8_t clip) {
  clip_ = clip;
  UpdateLayout();
}

// Scales the extent and places it in the box. A text 400 wide at 80 percent is 320 wide, so
// centred in a box 480 wide at x 0 it starts at (480 - 320) / 2 = 80.
void fontTexture::UpdateLayout() {
  if (box_.IsZero()) return;
  IPoint size = extent_.GetSize();
  if (percent_ != 100) size.ScalePercent(percent_);
  IRect place;
  switch (align_) {
    case kLeft: place = {box_.x, box_.y, size.x, size.y}; break;
    case kCentre: place = {box_.x + (box_.width - size.x) / 2, box_.y, size.x, size.y}; break;
    case kRight: place = {box_.x + box_.width - size.x, box_.y, size.x, size.y}; break;
    default: break;
  }
  // The union equals the box only if the placed text lies wholly inside it, so a text that fits
  // takes the plain path even with clipping on. Without clipping the text may run past the box.
  if (clip_ == 0 || IRect::Union(box_, place) == box_) {
    dest_ = place;
    src_ = extent_;
    return;
  }
  dest_ = box_;
  // The box in unscaled text pixels; a percentage of 0 or less is unscaled, as everywhere else.
  const int percent = percent_ > 0 ? percent_ : 100;
  // Undoes the scale: a box 100 wide at 80 percent shows 100 * 100 / 80 = 125 text pixels. Both
  // axes follow the box even if only one overflows, which keeps the scale the same in both.
  const int visibleWidth = box_.width * 100 / percent, visibleHeight = box_.height * 100 / percent;
  switch (align_) {
    case kLeft: src_ = {0, 0, visibleWidth, visibleHeight}; break;
    // Cuts both ends: with an extent of 200 and 125 visible, the source starts at 37. Right
    // alignment would start at 75 and lose only the beginning.
    case kCentre: src_ = {(extent_.width - visibleWidth) / 2, 0, visibleWidth, visibleHeight}; break;
    case kRight: src_ = {extent_.width - visibleWidth, 0, visibleWidth, visibleHeight}; break;
    default: break;
  }
}

void fontTexture::Draw(uint32_t colour) {
  if (!drawable_) return;
  drawable_->SetColor(colour);
  drawable_->DrawRect(dest_, src_);
}

// The variants all end in the virtual DrawAtPart, so overriding that one changes them too. A
// source size of -1 leaves the size to the sprite.
void FontHelper::DrawAt(const IPoint& p, const IPoint& s) { DrawAtPart(p, s, {0, 0}, {-1, -1}); }

void FontHelper::DrawAtFrom(const IPoint& p, const IPoint& s, const IPoint& source) {
  DrawAtPart(p, s, source, {-1, -1});
}

void FontHelper::DrawIn(const IRect& r) { DrawAtPart({r.x, r.y}, r.GetSize(), {0, 0}, {-1, -1}); }

void FontHelper::DrawInFrom(const IRect& r, const IPoint& source) {
  DrawAtPart({r.x, r.y}, r.GetSize(), source, {-1, -1});
}

void FontHelper::DrawPart(const IRect& r, const IRect& source) {
  DrawAtPart({r.x, r.y}, r.GetSize(), {source.x, source.y}, source.GetSize());
}

void FontHelper::DrawAtPart(const IPoint& p, const IPoint& s, const IPoint& source, const IPoint& sourceSize) {
  // Set before every draw because several helpers may share one sprite, and the sprite keeps the
  // colour last given to it.
  drawable_->SetColor(colour_);
  drawable_->Draw(p.x, p.y, s.x, s.y, source.x, source.y, sourceSize.x, sourceSize.y);
}

void FontHelper::DrawAligned(const IRect& r, int percent, int align) {
  const LineRect line = drawable_->GetLineRect(0);
  IPoint size{line.width, line.height};
  size.ScalePercent(percent);
  int x = r.x;
  if (align == fontTexture::kRight) x += r.width - size.x;
  if (align == fontTexture::kCentre) x += (r.width - size.x) / 2;
  DrawPart({x, r.y, size.x, size.y}, {line.x, line.y, line.width, line.height});
}

OptionTextSet::OptionTextSet(const FontFace& face) {
  // These sprites are created without a text; RefreshTexts fills them.
  for (int i = 0; i < kOptions; ++i) {
    names_[i] = std::make_unique<TextSprite>(face);
    descriptions_[i] = std::make_unique<TextSprite>(face);
    values_[i] = std::make_unique<TextSprite>(face);
  }
  for (int i = 0; i < kHelpLines; ++i) {
    // The text comes first so that its extent is known when SetBox, the last call, triggers the
    // first real layout.
    help_[i].SetText(face, kHelp[i]);
    help_[i].SetPercent(kHelpPercent);
    help_[i].SetAlign(fontTexture::kCentre);
    help_[i].SetBox(kHelpBox);
  }
  // Gets no box here, since DrawCounter cuts its glyph cells straight from the sprite.
  digits_.SetText(face, kDigits);
}

void OptionTextSet::RefreshTexts() {
  for (int i = 0; i < kOptions; ++i) {
    names_[i]->SetTextSjis(kNames[i]);
    // Names and descriptions render just their first line, descriptions wrapped at 298 pixels.
    names_[i]->Render(0, 1, -1, 20, 1);
    descriptions_[i]->SetTextSjis(kDescriptions[i]);
    descriptions_[i]->Render(0, 1, 298, 20, 1);
    values_[i]->SetTextSjis(kValues[i]);
    // Renders all lines, 24 pixels apart, so that any value can be drawn later without rendering
    // again.
    values_[i]->Render(0, -1, -1, 24, 1);
  }
}

void OptionTextSet::DrawLine(TextSprite& text, int line, int x, int y, int boxWidth, int boxHeight, int percent,
                             uint32_t colour, bool centred) {
  // The draw state is set here, so the caller need not prepare it; linear filtering smooths the
  // scaled glyphs.
  sceGuEnable(sce::kGuBlend);
  sceGuEnable(sce::kGuTexture2D);
  sceGuTexFilter(sce::kGuLinear, sce::kGuLinear);
  text.SetColor(colour);
  const LineRect r = text.GetLineRect(line);
  // Integer division rounds down: at 80 percent the height is 17 * 80 / 100 = 13.
  const int dw = r.width * percent / 100, dh = kOptionLineHeight * percent / 100;
  int dx = 0, dy = 0;
  if (centred) {
    // A negative box size turns centring off for that axis alone. A box 100 wide and a text 60
    // wide give an offset of 20.
    dx = boxWidth >= 0 ? (boxWidth - dw) / 2 : 0;
    dy = boxHeight >= 0 ? (boxHeight - dh) / 2 : 0;
  }
  // The line's own y selects its row in the texture. The 17 source rows are fewer than the pitch
  // of 20 or 24, so the next row is not drawn along.
  text.Draw(x + dx, y + dy, dw, dh, r.x, r.y, r.width, kOptionLineHeight);
}

void OptionTextSet::DrawName(int option, int x, int y, int boxWidth, int boxHeight, int percent, uint32_t colour,
                             bool centred) {
  DrawLine(*names_[option], 0, x, y, boxWidth, boxHeight, percent, colour, centred);
}

void OptionTextSet::DrawValue(int option, int value, int x, int y, int boxWidth, int boxHeight, int percent,
                              uint32_t colour, bool centred) {
  DrawLine(*values_[option], value, x, y, boxWidth, boxHeight, percent, colour, centred);
}

void OptionTextSet::DrawHelp(int line, bool host) {
  if (line != 3) {
    help_[line].Draw(0xFFFFFFFF);
    return;
  }
  fontTexture& first = help_[3];
  fontTexture& second = help_[host ? 5 : 4];
  // Changes the label for good: its x is now that of the box. Only the widths, heights and y are
  // used below, and alignment does not alter those.
  first.SetAlign(fontTexture::kLeft);
  const IRect a = first.GetDest(), b = second.GetDest();
  // With widths of 240 and 200 the pair starts at (480 - 440) / 2 = 20, and the second text
  // follows at 260.
  const int x0 = (kScreenWidth - a.width - b.width) / 2;
  // The destination widths are already scaled, but DrawAligned scales the unscaled line again and
  // arrives at the same size, so the percentage is not applied twice.
  FontHelper(first.GetDrawable(), 0xFFFFFFFF).DrawAligned({x0, a.y, a.width, a.height}, kHelpPercent, fontTexture::kLeft);
  FontHelper(second.GetDrawable(), 0xFFFFFFFF)
      .DrawAligned({x0 + a.width, a.y, b.width, b.height}, kHelpPercent, fontTexture::kCentre);
}

void OptionTextSet::DrawCounter(int a, int b) {
  FontHelper helper(digits_.GetDrawable(), 0xFFFFFFFF);
  const IPoint cell{13, 15}, source{kDigitCell, kDigitRow};
  // A digit's number selects its cell: 3 reads from x 54. Both numbers must be 0 to 9, as 10 would
  // pick the comma. The 18 x 20 source shrinks to 13 x 15, and the cells stand 13 pixels apart,
  // edge to edge.
  helper.DrawAtPart({331, 191}, cell, {kDigitCell * a, 0}, source);
  helper.DrawAtPart({344, 191}, cell, {kSlashSource, 0}, source);
  helper.DrawAtPart({357, 191}, cell, {kDigitCell * b, 0}, source);
}
