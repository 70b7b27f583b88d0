// The instruction pages: the yaku list carries the han the evaluator awards, and every page is a
// page of text on its own ground.
#include "table/mahjong/data/help_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "table/mahjong/hand_result.h"

namespace {

class HelpPages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(tools::pictures::OpenFont(COLLECTION_GOTHIC_FONT)); }
};

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(HelpPages, YakuListsGiveTheHanTableValues) {
  const std::vector<std::string> han = mahjong_members::HanYakuLines(), limits = mahjong_members::LimitYakuLines();
  for (const char* line : {"立直　1翻（門前）", "飜牌　1翻", "三色同順　2翻（鳴き1翻）", "対々和　2翻", "二盃口　3翻（門前）",
                           "清一色　6翻（鳴き5翻）", "断公九　1翻＊", "三連刻　2翻＊"})
    EXPECT_TRUE(Has(han, line)) << line;
  for (const char* line : {"国士無双　役満（門前）", "大三元　役満", "流し満貫　満貫", "八連荘　役満＊"})
    EXPECT_TRUE(Has(limits, line)) << line;
  // Every yaku but dora (which is no yaku) is listed once, on one of the two lists.
  EXPECT_EQ(han.size() + limits.size(), static_cast<size_t>(kYakuCount - 1));
  for (const auto& line : han) EXPECT_EQ(line.find("ドラ"), std::string::npos) << line;
}

// Each page lies on its ground with a heading band and lines of text: no page is blank or a
// copy of another.
TEST_F(HelpPages, PagesAreTextOnTheirGrounds) {
  std::set<std::vector<uint32_t>> pages;
  const auto check = [&](const tools::pictures::Canvas& page, uint32_t ground, const std::string& name) {
    int onGround = 0, inked = 0;
    for (int y = 0; y < 272; ++y) {
      for (int x = 0; x < 480; ++x) {
        const uint32_t p = page.at(x, y);
        onGround += p == ground;
        // Ink: clearly darker than the ground, below the heading band.
        inked += y > 40 && (p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF) < 300;
      }
    }
    EXPECT_GT(onGround, 480 * 272 / 2) << name;
    EXPECT_GT(inked, 3000) << name << ": the body's text";
    pages.insert(page.pixels());
  };
  for (int n = 0; n < 5; ++n) check(mahjong_members::InfoPage(n), mahjong_members::kInfoGrounds[n], "info " + std::to_string(n));
  for (int n = 0; n < 2; ++n) check(mahjong_members::TableHelpPage(n), mahjong_members::kHelpGrounds[n], "help " + std::to_string(n));
  EXPECT_EQ(pages.size(), 7u);
}

}  // namespace
