// The texts of the table's hand-end and game-end windows and of the centre panel's round name,
// rendered once when the table loads.
#pragma once

#include "table/engine/text/labels.h"
#include "table/mahjong/hand_result.h"

class FontFace;

struct WindowTexts {
  static constexpr int kRounds = 16;      // "東一局" ... "北四局"
  static constexpr int kLimits = 10;      // "満貫" ... "６倍役満"
  static constexpr int kWinPercent = 70;  // the win window's texts

  // Renders every text, replacing any rendered before.
  void Load(const FontFace& face);

  fontTexture roundName[kRounds];  // centred at 68 % in the centre panel's box
  fontTexture yakuName[kYakuCount];
  fontTexture greenWithoutDragon;  // "發なし緑一色"
  fontTexture han;                 // "　　翻": the number goes over the spaces
  fontTexture yakuman;             // "役満"
  fontTexture fuHan;               // "　　符　　翻"
  fontTexture points;              // "　　　　点"
  fontTexture limitName[kLimits];
  fontTexture dealerText[2];  // "親", "子"
  fontTexture doraText[2];    // "ドラ", "裏ドラ", in their boxes beside the indicator rows
  fontTexture tenpaiText[2];  // "テンパイ", "ノーテン"
  // The win window's button bar: "次へ", then the page button "牌表示へ" (on the yaku page) and
  // "役表示へ" (on the hand page).
  fontTexture buttonText[3];
  fontTexture winKindText[2];  // "ツモ", "ロン" over the winner on the hand page
  fontTexture payersText;      // "支払い" over the payers
  // The ranking window: "終局", then the row heads "点", "焼き鳥", "ウマ", "合計".
  fontTexture resultText[5];
};
