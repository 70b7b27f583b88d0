/*
 * Fills the labels of a WindowTexts from Shift-JIS byte strings, all through the one helper Make.
 * A label given a box is laid out at once and has its fixed place in a window; one without a box
 * gets only its text, scale and alignment, and its place is left to the code that draws it.
 */
#include "table/mahjong/game/window_texts.h"

#include <string>

namespace {

// A text at a size and alignment; with a box it is laid out to draw itself there.
void Make(fontTexture& text, const FontFace& face, const std::string& sjis, int percent, int align,
          const IRect* box = nullptr) {
  // The layout comes last, once text, scale, alignment and box are all set.
  text.SetText(face, sjis.c_str());
  text.SetPercent(percent);
  text.SetAlign(align);
  if (!box) return;
  text.SetBox(*box);
  text.UpdateLayout();
}

// Load indexes both tables by number, so their order is the playing order of the rounds.
constexpr const char* kWinds[4] = {"\x93\x8c", "\x93\xec", "\x90\xbc", "\x96\x6b"};  // 東南西北
constexpr const char* kHands[4] = {"\x88\xea\x8b\xc7", "\x93\xf1\x8b\xc7", "\x8e\x4f\x8b\xc7",
                                   "\x8e\x6c\x8b\xc7"};  // 一局 ... 四局

}  // namespace

void WindowTexts::Load(const FontFace& face) {
  constexpr int kLeft = fontTexture::kLeft, kCentre = fontTexture::kCentre, kRight = fontTexture::kRight;
  const IRect roundBox{109, 140, 48, 16};
  // Four hands to a wind: r = 5 gives kWinds[1] and kHands[1], the second hand of the south round.
  for (int r = 0; r < kRounds; ++r) Make(roundName[r], face, std::string(kWinds[r / 4]) + kHands[r % 4], 68, kCentre, &roundBox);
  for (int y = 0; y < kYakuCount; ++y) Make(yakuName[y], face, YakuName(y), kWinPercent, kLeft);
  Make(greenWithoutDragon, face, "\xe1\xa2\x82\xc8\x82\xb5\x97\xce\x88\xea\x90\x46", kWinPercent, kLeft);
  Make(han, face, "\x81\x40\x81\x40\x96\x7c", kWinPercent, kRight);
  Make(yakuman, face, "\x96\xf0\x96\x9e", kWinPercent, kRight);
  Make(fuHan, face, "\x81\x40\x81\x40\x95\x84\x81\x40\x81\x40\x96\x7c", kWinPercent, kLeft);
  Make(points, face, "\x81\x40\x81\x40\x81\x40\x81\x40\x93\x5f", kWinPercent, kRight);
  // Levels count from 1 and slots from 0, so level 10 fills limitName[9].
  for (int level = 1; level <= kLimits; ++level) Make(limitName[level - 1], face, LimitName(level), kWinPercent, kLeft);
  Make(dealerText[0], face, "\x90\x65", kWinPercent, kLeft);
  Make(dealerText[1], face, "\x8e\x71", kWinPercent, kLeft);
  const IRect doraBoxes[2] = {{109, 43, 35, 14}, {109, 70, 35, 14}};
  Make(doraText[0], face, "\x83\x68\x83\x89", 65, kLeft, &doraBoxes[0]);
  Make(doraText[1], face, "\x97\xa0\x83\x68\x83\x89", 65, kLeft, &doraBoxes[1]);
  Make(tenpaiText[0], face, "\x83\x65\x83\x93\x83\x70\x83\x43", kWinPercent, kLeft);
  Make(tenpaiText[1], face, "\x83\x6d\x81\x5b\x83\x65\x83\x93", kWinPercent, kLeft);
  // The two page buttons share a box, since each belongs to a different page.
  const IRect buttonBoxes[3] = {{213, 222, 95, 14}, {120, 222, 85, 14}, {120, 222, 85, 14}};
  const char* const buttons[3] = {"\x8e\x9f\x82\xd6", "\x94\x76\x95\x5c\x8e\xa6\x82\xd6", "\x96\xf0\x95\x5c\x8e\xa6\x82\xd6"};
  for (int k = 0; k < 3; ++k) Make(buttonText[k], face, buttons[k], kWinPercent, kLeft, &buttonBoxes[k]);
  // Both win kinds use the winner's box, so only one of them should be drawn at a time.
  const IRect winnerBox{44, 98, 42, 13}, payersBox{193, 98, 46, 12};
  Make(winKindText[0], face, "\x83\x63\x83\x82", kWinPercent, kCentre, &winnerBox);
  Make(winKindText[1], face, "\x83\x8d\x83\x93", kWinPercent, kCentre, &winnerBox);
  Make(payersText, face, "\x8e\x78\x95\xa5\x82\xa2", kWinPercent, kCentre, &payersBox);
  const IRect resultBoxes[5] = {{152, 75, 37, 17}, {27, 122, 45, 13}, {27, 143, 45, 13}, {25, 164, 45, 13}, {27, 185, 45, 13}};
  const char* const results[5] = {"\x8f\x49\x8b\xc7", "\x93\x5f", "\x8f\xc4\x82\xab\x92\xb9", "\x83\x45\x83\x7d",
                                  "\x8d\x87\x8c\x76"};
  // The title at k = 0 is larger than the row heads, whose boxes are 21 pixels apart.
  for (int k = 0; k < 5; ++k) Make(resultText[k], face, results[k], k == 0 ? 80 : 65, kLeft, &resultBoxes[k]);
}
