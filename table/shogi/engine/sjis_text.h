// Shift-JIS texts of the engine (the comment gives each one readably).
#pragma once

namespace shogi::sjis {

// Holds the engine's Japanese strings as Shift-JIS bytes spelled in escapes, so the encoding of
// the source file cannot change them. Text read from or written to diagrams and data files is
// matched byte for byte against these constants, so one altered byte or space changes what
// matches. Characters take two bytes each, apart from ASCII such as spaces, brackets and line
// ends, and lengths count bytes, not characters.
inline constexpr const char kNameKing[] = "\x89\xa4";  // 王
inline constexpr const char kNameRook[] = "\x94\xf2";  // 飛
// The second byte of a character can be plain ASCII, here p. It may directly follow the escape
// because p is not a hex digit.
inline constexpr const char kNameBishop[] = "\x8ap";  // 角
inline constexpr const char kNameGold[] = "\x8b\xe0";  // 金
inline constexpr const char kNameSilver[] = "\x8b\xe2";  // 銀
inline constexpr const char kNameKnight[] = "\x8cj";  // 桂
inline constexpr const char kNameLance[] = "\x8d\x81";  // 香
inline constexpr const char kNamePawn[] = "\x95\xe0";  // 歩
inline constexpr const char kNameGyoku[] = "\x8b\xca";  // 玉
inline constexpr const char kNameDragon[] = "\x97\xb4";  // 龍
inline constexpr const char kNameHorse[] = "\x94n";  // 馬
inline constexpr const char kNamePSilver[] = "\x91S";  // 全
// The trailing byte is 0x5C, the ASCII backslash, so it has to be escaped. Code scanning the text
// for backslashes byte by byte would find one inside this character.
inline constexpr const char kNamePKnight[] = "\x8c\\";  // 圭
inline constexpr const char kNamePLance[] = "\x88\xc7";  // 杏
inline constexpr const char kNameTokin[] = "\x82\xc6";  // と
// The literal is split because a hex escape takes in every hex digit that follows: \x81E would be
// read as one oversized value, not as 0x81 and the letter E.
inline constexpr const char kEmptyCell[] = "\x81" "E";  // ・
inline constexpr const char kWideSpace[] = "\x81@";  // 　
inline constexpr const char kNone[] = "\x82\xc8\x82\xb5";  // なし
inline constexpr const char kTen[] = "\x8f\\";  // 十
inline constexpr const char kGoteHand[] = "\x8c\xe3\x8e\xe8\x82\xcc\x8e\x9d\x8b\xee\x81" "F";  // 後手の持駒：
inline constexpr const char kUwateHand[] = "\x8f\xe3\x8e\xe8\x82\xcc\x8e\x9d\x8b\xee\x81" "F";  // 上手の持駒：
inline constexpr const char kSenteHand[] = "\x90\xe6\x8e\xe8\x82\xcc\x8e\x9d\x8b\xee\x81" "F";  // 先手の持駒：
inline constexpr const char kShitateHand[] = "\x89\xba\x8e\xe8\x82\xcc\x8e\x9d\x8b\xee\x81" "F";  // 下手の持駒：
inline constexpr const char kGoteTurn[] = "\x8c\xe3\x8e\xe8\x94\xd4";  // 後手番
inline constexpr const char kUwateTurn[] = "\x8f\xe3\x8e\xe8\x94\xd4";  // 上手番
inline constexpr const char kSenteTurn[] = "\x90\xe6\x8e\xe8\x94\xd4";  // 先手番
inline constexpr const char kShitateTurn[] = "\x89\xba\x8e\xe8\x94\xd4";  // 下手番
inline constexpr const char kPlyCount[] = "\x8e\xe8\x90\x94\x81\x81";  // 手数＝
// After two spaces, each file takes three bytes: a two-byte digit and a space, with no space after
// the last. Files run from 9 down to 1.
inline constexpr const char kFileHeader[] = "  \x82X \x82W \x82V \x82U \x82T \x82S \x82R \x82Q \x82P";  //   ９ ８ ７ ６ ５ ４ ３ ２ １
inline constexpr const char kDropMark[] = "\x91\xc5";  // 打
inline constexpr const char kPromoteMark[] = "\x90\xac";  // 成
// This and the following result texts through kPass are padded with spaces to nine bytes: four
// bytes plus five spaces here, eight plus one in kTimeLoss.
inline constexpr const char kResign[] = "\x93\x8a\x97\xb9     ";  // 投了     
inline constexpr const char kSuspend[] = "\x92\x86\x92" "f     ";  // 中断     
inline constexpr const char kImpasse[] = "\x8e\x9d\x8f\xab\x8a\xfb   ";  // 持将棋   
inline constexpr const char kRepetition[] = "\x90\xe7\x93\xfa\x8e\xe8   ";  // 千日手   
inline constexpr const char kMate[] = "\x8bl\x82\xdd     ";  // 詰み     
inline constexpr const char kTimeLoss[] = "\x90\xd8\x82\xea\x95\x89\x82\xaf ";  // 切れ負け 
inline constexpr const char kFoulWin[] = "\x94\xbd\x91\xa5\x8f\x9f\x82\xbf ";  // 反則勝ち 
inline constexpr const char kInvalid[] = "\x96\xb3\x8c\xf8     ";  // 無効     
inline constexpr const char kPass[] = "\x83p\x83X     ";  // パス     
inline constexpr const char kYou[] = "\x82\xa0\x82\xc8\x82\xbd";  // あなた
inline constexpr const char kInHand[] = "(\x8e\x9d)\x0a";  // (持)\n
inline constexpr const char kBookText[] = "\x92\xe8\x90\xd5";  // 定跡
inline constexpr const char kAnyStrategy[] = "\x91S\x90\xed\x8c^";  // 全戦型
inline constexpr const char kStaticRook[] = "\x8b\x8f\x94\xf2\x8e\xd4";  // 居飛車
inline constexpr const char kRangingRook[] = "\x90U\x82\xe8\x94\xf2\x8e\xd4";  // 振り飛車
inline constexpr const char kYagura[] = "\x96\xee\x91q";  // 矢倉
inline constexpr const char kFunagakoi[] = "\x91" "D\x88\xcd\x82\xa2";  // 船囲い
inline constexpr const char kIbishaAnaguma[] = "\x8b\x8f\x94\xf2\x8e\xd4\x8c\x8a\x8c" "F";  // 居飛車穴熊
inline constexpr const char kHidariMino[] = "\x8d\xb6\x94\xfc\x94Z";  // 左美濃
inline constexpr const char kGoteTurnSuffix[] = "\x0d\x0a\x8c\xe3\x8e\xe8\x94\xd4\x0d\x0a";  // \r\n後手番\r\n
// Indexed by value minus one, with no entry for zero. Eighteen is kTen followed by kNumerals[7].
inline constexpr const char* kNumerals[9] = {
    "\x88\xea",  // 一
    "\x93\xf1",  // 二
    "\x8eO",  // 三
    "\x8el",  // 四
    "\x8c\xdc",  // 五
    "\x98Z",  // 六
    "\x8e\xb5",  // 七
    "\x94\xaa",  // 八
    "\x8b\xe3",  // 九
};

}  // namespace shogi::sjis
