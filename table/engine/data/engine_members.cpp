// The package members of the table-game engine's own test modules.
#include "table/engine/data/engine_members.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/adpcm/adpcm_encoder.h"
#include "tools/pictures/canvas.h"
#include "tools/pictures/png_writer.h"
#include "tools/tnxd/tnxdtone.h"
#include "tools/tnxd/tnxdwriter.h"

namespace table_members {

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;

// The eight glyphs "n o w L a d i g", each on its own colour in its region.
std::vector<uint8_t> LoadingPicture() {
  // Zero alpha keeps the canvas clear between the glyph boxes. The regions reach x = 112 and y =
  // 58, so 128 x 64 holds them all.
  Canvas c(128, 64, 0);
  const char* const letters[kGlyphs] = {"n", "o", "w", "L", "a", "d", "i", "g"};
  // Letters, regions and colours are parallel tables read by the same index g, so all three must
  // keep one order. Regions and colours come from the header, where the test modules probe the
  // same values.
  for (int g = 0; g < kGlyphs; ++g) {
    const Box& r = kGlyphRegions[g];
    c.Fill(r.x, r.y, r.w, r.h, kGlyphColours[g]);
    c.TextCentred(r.x, r.y, r.w, r.h, 22, Rgba(255, 255, 255), letters[g]);
  }
  return c.Gim();
}

// The label's text size is a fifth of the height: an 80 pixel icon gets size 16, a 272 pixel
// background size 54.
std::vector<uint8_t> Png(int width, int height, uint32_t ground, const std::string& label) {
  Canvas c(width, height, ground);
  c.Outline(0, 0, width, height, 3, Rgba(255, 255, 255));
  c.TextCentred(0, 0, width, height, height / 5, Rgba(255, 255, 255), label);
  return tools::pictures::writePng(width, height, c.pixels());
}

// The title: the screen part with the selected look of every row, then below it the rows'
// unselected strips, the score label and the ten digits.
std::vector<uint8_t> TitlePicture() {
  // The 480 x 272 screen fills the top left corner; the rows below y = 272 hold the pieces that
  // get copied onto it.
  Canvas c(512, 512, 0);
  c.Fill(0, 0, 480, 272, kTitleGround);
  c.TextCentred(0, 40, 480, 60, 48, Rgba(255, 255, 255), "花札");
  const char* const rows[4] = {"ＣＰＵ対戦", "通信対戦", "遊び方", "おわる"};
  for (int row = 0; row < 4; ++row) {
    // Selected rows sit 24 pixels apart at y = 159, 183, 207 and 231, and each is 17 high.
    const Box screen{165, 159 + 24 * row, 150, 17};
    c.Fill(screen.x, screen.y, screen.w, screen.h, kRowSelected);
    c.TextCentred(screen.x, screen.y, screen.w, screen.h, 13, Rgba(0, 0, 0), rows[row]);
    // The unselected strips are packed without gaps from y = 272, so strip 3 starts at 323 and
    // ends at 340. They have the same 150 x 17 size as the screen rows, so one can cover the other
    // exactly.
    const Box strip{0, 272 + 17 * row, 150, 17};
    c.Fill(strip.x, strip.y, strip.w, strip.h, kRowStrips[row]);
    c.TextCentred(strip.x, strip.y, strip.w, strip.h, 13, Rgba(255, 255, 255), rows[row]);
  }
  // The label ends at x = 400, exactly where digit 0 begins; the ten cells of 8 pixels then run to
  // x = 480.
  c.Fill(356, 272, 44, 9, kLabelColour);
  c.TextCentred(356, 272, 44, 9, 9, Rgba(0, 0, 0), "スコア");
  for (int d = 0; d < 10; ++d) {
    c.Fill(400 + 8 * d, 272, 8, 9, kDigitColours[d]);
    // The text box starts one pixel into the cell and is 7 wide, which shifts the digit away from
    // the cell's left column, where its ground colour shows.
    c.TextCentred(400 + 8 * d + 1, 272, 7, 9, 9, Rgba(0, 0, 0), std::to_string(d));
  }
  return c.Gim();
}

// An information page on its own ground: what it explains of koi-koi, and the page's number of
// five at its foot.
std::vector<uint8_t> InfoPage(int page) {
  struct Subject {
    const char* heading;
    const char* lines[3];
  };
  static const Subject kSubjects[5] = {
      {"花札", {"十二か月の草花が四枚ずつ、四十八枚の札です。", "札は 光・タネ・短冊・カス の四種類です。", "同じ月の札を合わせて取ります。"}},
      {"役", {"五光・四光・三光、猪鹿蝶、", "赤短・青短、タネ・短冊・カス など。", "取った札で役ができると得点になります。"}},
      {"こいこい", {"役ができたら、勝負して得点にするか、", "こいこいして、さらに役をねらうかを選びます。", "こいこいの後に相手が上がると得点はありません。"}},
      {"得点", {"勝負した人が、役の点数の合計を得ます。", "決めた月数を戦い、得点の多い方が勝ちです。", "勝った得点がスコアになります。"}},
      {"操作方法", {"方向キー：札を選ぶ", "○ボタン：決定　×ボタン：もどる", "START：メニュー"}},
  };
  const uint32_t ink = Rgba(255, 255, 255);
  Canvas c(512, 512, 0);
  // The page indexes both the subjects and the colours without a check, so it must be 0..4; the
  // printed number is one higher.
  c.Fill(0, 0, 480, 272, kPageColours[page]);
  c.TextCentred(0, 16, 480, 36, 28, ink, kSubjects[page].heading);
  // The lines start at y = 72, 108 and 144, so the last box ends at 172, well above the page
  // number at 236.
  for (int i = 0; i < 3; ++i) c.TextCentred(0, 72 + 36 * i, 480, 28, 18, ink, kSubjects[page].lines[i]);
  c.TextCentred(0, 236, 480, 20, 16, ink, std::to_string(page + 1) + "／5");
  return c.Gim();
}

}  // namespace

// A bank of `count` short tones, a semitone apart from `base` Hz: request i plays tone i.
std::vector<uint8_t> ToneBank(int count, double base, int samples) {
  tnxd::Resource r;
  for (int i = 0; i < count; ++i) {
    // At 22050 Hz, 2205 samples make a tenth of a second and 22050 a full second.
    std::vector<int16_t> pcm(static_cast<size_t>(samples));
    // Twelve semitones double the frequency: with a base of 660, tone 4 is 660 * 2^(4/12), about
    // 831.5 Hz.
    const double hz = base * std::pow(2.0, i / 12.0);
    for (size_t s = 0; s < pcm.size(); ++s) {
      // The volume falls in a straight line from full at the first sample to almost nothing at the
      // last, so the tone does not end in a click.
      const double fade = 1.0 - double(s) / double(pcm.size());
      // The peak of 9000 stays far inside the 16-bit range. The divisor must equal the wave's rate
      // below, or the tone plays at another pitch.
      pcm[s] = int16_t(9000 * fade * std::sin(2 * M_PI * hz * double(s) / 22050.0));
    }
    const std::vector<uint8_t> adpcm = tools::adpcm::encode(pcm.data(), pcm.size());
    tnxd::Wave w;
    w.kind = 3;
    w.rate = 22050;
    w.waveSize = uint32_t(adpcm.size());
    // Counted in PCM samples, whereas waveSize counts the encoded bytes.
    w.endSample = uint32_t(pcm.size());
    // The offset is the body's length before this tone is appended, so it must be read ahead of
    // the insert below. Wave 0 starts at 0 and wave 1 at the encoded size of wave 0.
    w.voiceOffset[0] = uint32_t(r.body.size());
    r.waves.push_back(w);
    r.body.insert(r.body.end(), adpcm.begin(), adpcm.end());
  }
  return tnxd::write(r);
}

std::vector<uint8_t> MusicBank(double rootHz) { return tnxd::writeStreamBank(tnxd::arpeggio(rootHz), true); }

std::vector<Member> KoikoiMembers() {
  std::vector<Member> m = {{"public/image/Loading.gim", LoadingPicture()},
                           {"private/sound/se.tnd", ToneBank(5, 660.0, 2205)},
                           {"public/image/saveicon.png", Png(144, 80, Rgba(40, 90, 160), "花札")},
                           {"public/image/backgraund.png", Png(480, 272, Rgba(20, 60, 40), "")},
                           {"private/image/title.gim", TitlePicture()},
                           {"private/sound/bgm01.tnd", ToneBank(1, 330.0, 22050)},
                           {"private/sound/bgm02.tnd", ToneBank(1, 392.0, 22050)}};
  // Pages count from 0 here but the file names from 1, giving info1.gim to info5.gim.
  for (int page = 0; page < 5; ++page)
    m.push_back({"public/image/info" + std::to_string(page + 1) + ".gim", InfoPage(page)});
  return m;
}

// The loading picture and the tones are made by the same calls as koi-koi's; the package names
// differ, and so does the icon's label.
std::vector<Member> CardMembers() {
  return {{"img/loading.gim", LoadingPicture()},
          {"sound/se.tnd", ToneBank(5, 660.0, 2205)},
          {"savedata/NormalIcon.PNG", Png(144, 80, Rgba(40, 90, 160), "テーブルゲーム")},
          {"savedata/Background.PNG", Png(480, 272, Rgba(20, 60, 40), "")}};
}

bool WriteMembers(const std::vector<Member>& members, const std::string& dir) {
  bool ok = true;
  // A failure does not stop the loop: the remaining members are still attempted, and ok stays
  // false once it has turned so.
  for (const auto& [name, bytes] : members) {
    // Package names must be relative, since joining an absolute path would discard dir.
    const std::filesystem::path file = std::filesystem::path(dir) / name;
    // An ofstream makes no folders, so they must exist before the open. This overload reports an
    // error by throwing, not through the return value.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A file that could not be opened leaves the stream in its failed state and the write does
    // nothing, which shows up here.
    ok &= bool(out);
  }
  return ok;
}

}  // namespace table_members
