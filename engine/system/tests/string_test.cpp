/*
 * Checks the counted string type through its handles: equal texts lead to one slot, 0 stands for
 * the empty text, and the handle's range shows whether a text sits in a short slot, in the long
 * table or in a block of its own. Slots and counts are shared between String objects across the
 * process, so what one test leaves behind is visible to the next, and the tests that fill a table
 * release it again.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/io/vlibpath.h"
#include "engine/system/vxheap.h"
#include "engine/system/vxstring.h"
#include "platform/kernel/scheduler.h"

using vx::String;

TEST(String, SameShortTextSharesOneSlot) {
  String a("ten chars!");
  String b("ten chars!");
  ASSERT_GE(a.Handle(), String::kFirstShort);
  ASSERT_LT(a.Handle(), String::kFirstLong);
  EXPECT_EQ(a.Handle(), b.Handle());
  EXPECT_EQ(String::CountOf(a.Handle()), 2);
  // Kept aside because the slot is looked up by number after both owners have let go. At count 0
  // the text stays in place, so c finds the same slot and its count starts again from 1.
  std::uint32_t handle = a.Handle();
  a.Release();
  b.Release();
  EXPECT_EQ(String::CountOf(handle), 0);
  EXPECT_STREQ(String::TextOf(handle), "ten chars!") << "kept until reclaimed";
  String c("ten chars!");
  EXPECT_EQ(c.Handle(), handle);
  EXPECT_EQ(String::CountOf(handle), 1);
}

TEST(String, SettingTheSameTextKeepsHandleAndCount) {
  String a("same");
  std::uint32_t handle = a.Handle();
  // The count must stay 1 here: taking a second reference without dropping the first would leave
  // 2.
  a.Set("same");
  EXPECT_EQ(a.Handle(), handle);
  EXPECT_EQ(String::CountOf(handle), 1);
  a.Set("");
  EXPECT_EQ(a.Handle(), 0u);
  EXPECT_STREQ(a.CStr(), "");
  EXPECT_TRUE(a.Equals(nullptr));
  EXPECT_TRUE(a.Equals(""));
}

TEST(String, ShortUpTo31LongFrom32) {
  std::string t31(31, 'x'), t32(32, 'y');
  String s31(t31.c_str()), s32(t32.c_str());
  EXPECT_LT(s31.Handle(), String::kFirstLong);
  EXPECT_GE(s32.Handle(), String::kFirstLong);
  EXPECT_LT(s32.Handle(), String::kFirstLong + String::kLongEntries);
  EXPECT_EQ(s31.Length(), 31u);
  EXPECT_EQ(s32.Length(), 32u);
  EXPECT_STREQ(s32.CStr(), t32.c_str());
  EXPECT_TRUE(s32.Equals(t32.c_str()));
  EXPECT_FALSE(s32.Equals(t31.c_str()));
  // The long block lives in the heap and goes back when the last reference drops.
  std::uint32_t live = vx::heap::smallPool.liveCount;
  s32.Release();
  EXPECT_EQ(vx::heap::smallPool.liveCount, static_cast<int>(live) - 1);
}

TEST(String, LongTableOverflowUsesBlockAddresses) {
  // The last index is 402, so the table holds 400 entries. Each text carries its index, because
  // equal texts would share one entry and the table would not fill.
  std::vector<String> many(String::kLongEntries + 3);
  for (std::size_t i = 0; i < many.size(); ++i)
    many[i].Format("a long name that needs its own block %zu", i);
  const String& last = many.back();
  EXPECT_GT(last.Handle(), String::kFirstLong + String::kLongEntries);
  EXPECT_TRUE(last.Equals("a long name that needs its own block 402"));
  for (String& s : many) s.Release();
  String again("another long name, after the table was emptied");
  EXPECT_LT(again.Handle(), String::kFirstLong + String::kLongEntries);
}

TEST(String, SetNFormatAndCopies) {
  String s;
  s.SetN("abcdef", 3);
  EXPECT_STREQ(s.CStr(), "abc");
  // The count is an upper limit: the text ends at its terminator when that comes first.
  s.SetN("ab", 3);
  EXPECT_STREQ(s.CStr(), "ab");
  s.Format("%s-%d", "id", 42);
  EXPECT_STREQ(s.CStr(), "id-42");
  String copy(s);
  EXPECT_EQ(copy.Handle(), s.Handle());
  EXPECT_EQ(String::CountOf(s.Handle()), 2);
  String other("other");
  other = s;
  EXPECT_EQ(String::CountOf(s.Handle()), 3);
  s.Format(nullptr);
  EXPECT_EQ(s.Handle(), 0u);
}

TEST(String, FullPoolStoresNewTextsAsEmpty) {
  // Fill every short slot with a live text (the earlier tests' slots are reclaimed as needed).
  std::vector<String> live(String::kShortSlots);
  int stored = 0;
  for (std::size_t i = 0; i < live.size(); ++i) {
    live[i].Format("slot %zu", i);
    // A text that finds no slot gets handle 0, so this sum counts the texts really stored.
    stored += live[i].Handle() != 0;
  }
  EXPECT_EQ(stored, 500);
  String extra("one more name");
  EXPECT_EQ(extra.Handle(), 0u);
  for (String& s : live) s.Release();
  extra.Set("one more name");
  EXPECT_NE(extra.Handle(), 0u);
}

TEST(String, PathsAreStoredCanonicalAndGivenBackInFull) {
  String path, plain, unresolved;
  int result = platform::kernel::runConsole([&] {
    vlibFileInit();  // the file layer's directory table
    path.SetPath("disc0:/PSP_GAME/USRDIR/data/title.arc");
    unresolved.SetPath("verylongdevice:/x");  // a device the resolver refuses: kept as given
    plain.Set("no-device-name");
    return 0;
  });
  ASSERT_EQ(result, 0);
  EXPECT_EQ(path.CStr()[0], '$') << path.CStr();
  EXPECT_STREQ(path.FullPath(), "disc0:/PSP_GAME/USRDIR/data/title.arc");
  EXPECT_STREQ(plain.FullPath(), "no-device-name");
  EXPECT_STREQ(unresolved.CStr(), "verylongdevice:/x");
}
