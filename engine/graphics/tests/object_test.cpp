/*
 * Checks the reference counting and naming of scene objects, and the one global registry that
 * lists them. An object starts with one reference, and its destruction also takes it off the
 * registry. Tests therefore register objects, look at indices and entries, and then release what
 * they made. As the registry is shared by the whole process, a test that left an entry behind
 * would shift the indices the next one expects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/vlibobject.h"

using vlib::graphics::ObjMan;
using vlib::graphics::vlibObject;
using vlib::graphics::vlibObjMan;

namespace {

// Stands in for a real scene object: it counts updates and keeps the arguments of each dump, so
// that a test can tell which registered objects the registry reached.
class CountingObject : public vlibObject {
 public:
  int Update() override { return ++updates; }
  void DebugDump(int column, int value) override { dumps.push_back({column, value}); }
  int updates = 0;
  std::vector<std::pair<int, int>> dumps;
};

// Every test leaves the engine's registry empty and unallocated.
class ObjManTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The count is checked before Clear, which would otherwise hide an entry that a test forgot.
    EXPECT_EQ(vlibObjMan().GetCount(), 0);
    vlibObjMan().Clear();
  }
};

}  // namespace

TEST(vlibObject, LifeFromCreationToRelease) {
  auto* object = new vlibObject();
  EXPECT_EQ(object->refCount_, 1);
  EXPECT_STREQ(object->GetName(), "noname");
  EXPECT_EQ(object->GetLoadStatus(), 0);
  EXPECT_EQ(vlibObjectIsValid(object), 1);
  // Retain and release both return the new count, here 1, 2, 1, 0; the object stays valid until
  // the count reaches 0.
  EXPECT_EQ(vlibObjectRetain(object), 2);
  EXPECT_EQ(vlibObjectRelease(object), 1);
  EXPECT_EQ(vlibObjectIsValid(object), 1);
  EXPECT_EQ(vlibObjectRelease(object), 0);
  EXPECT_EQ(vlibObjectIsValid(object), 0) << "the magic word is cleared by the destructor";
  EXPECT_EQ(vlibObjectRelease(object), 0) << "a dead pointer is left alone";
  EXPECT_EQ(vlibObjectRelease(nullptr), 0);
  EXPECT_EQ(vlibObjectRetain(nullptr), 0);
}

TEST(vlibObject, NamesAndClass) {
  auto* object = new vlibObject();
  object->SetName("ball");
  EXPECT_EQ(object->HasName("ball"), 1);
  // The whole name must match, a prefix is not enough.
  EXPECT_EQ(object->HasName("bal"), 0);
  EXPECT_EQ(object->HasName(nullptr), 0);
  // A null name brings back the default text, whereas the Unnamed constructor below leaves an
  // empty string.
  object->SetName(nullptr);
  EXPECT_STREQ(object->GetName(), "noname");
  EXPECT_EQ(object->IsClass("vlibObject"), 1);
  vlibObjectRelease(object);
  auto* unnamed = new vlibObject(vlibObject::Unnamed{});
  EXPECT_STREQ(unnamed->GetName(), "");
  vlibObjectRelease(unnamed);
}

TEST(vlibObject, LoadRequestWithoutNameChangesNothing) {
  auto* object = new vlibObject();
  // Both forms of a missing name must be turned away before any load state is written.
  object->RequestLoad("");
  object->RequestLoad(nullptr);
  EXPECT_EQ(object->GetLoadStatus(), 0);
  EXPECT_EQ(object->data_, nullptr);
  EXPECT_EQ(object->loadRequest_, 0u);
  vlibObjectRelease(object);
}

TEST_F(ObjManTest, The401stRegistrationGrowsTo800InOrder) {
  ObjMan& manager = vlibObjMan();
  std::vector<vlibObject*> objects;
  // 401 is one more than the first capacity of 400, so only the last pass, i = 400, makes the
  // table grow.
  for (int i = 0; i < 401; ++i) {
    auto* object = new vlibObject();
    // Mostly plain names, so that object and record share a slot of the string pool.
    std::string prefix = i % 100 == 0 ? "dir/file," : "";
    // For i = 100 the object is called "dir/file,100" while its record must read "100".
    object->SetName((prefix + std::to_string(i)).c_str());
    objects.push_back(object);
    ASSERT_EQ(manager.Register(object, ObjMan::kModelData), i);
    ASSERT_EQ(manager.capacity, i < 400 ? 400 : 800);
  }
  // Checked only after the growth, so that a move to the larger table which lost or reordered
  // entries shows up.
  for (int i = 0; i < 401; ++i) {
    EXPECT_EQ(manager.GetObjectAt(i), objects[i]);
    EXPECT_STREQ(manager.entries[i].name.CStr(), std::to_string(i).c_str())
        << "the record keeps the text after the last ','";
  }
  // Index 800 is the first one beyond the grown table.
  EXPECT_EQ(manager.GetObjectAt(800), nullptr);
  for (vlibObject* object : objects) vlibObjectRelease(object);
}

TEST_F(ObjManTest, RepeatedRegistrationCountsAndRemovalKeepsOrder) {
  ObjMan& manager = vlibObjMan();
  vlibObject* a = new vlibObject();
  vlibObject* b = new vlibObject();
  vlibObject* c = new vlibObject();
  b->SetName("b");
  c->SetName("c");
  EXPECT_EQ(manager.Register(a, 1), 0);
  // Registering the same object again adds no entry: it returns the old index 0 and raises the
  // entry's count to 2.
  EXPECT_EQ(manager.Register(a, 1), 0);
  EXPECT_EQ(manager.entries[0].registrations, 2);
  manager.Register(b, 2);
  manager.Register(c, 2);
  EXPECT_EQ(manager.Register(nullptr, 1), -1);
  // One removal drops the entry although it was registered twice. The later entries move down by
  // one, so b goes from index 1 to 0 and c from 2 to 1. The test still holds its reference to a
  // and releases it at the end.
  EXPECT_EQ(manager.RemoveAt(0), 1);
  EXPECT_EQ(manager.GetCount(), 2);
  EXPECT_EQ(manager.GetObjectAt(0), b);
  EXPECT_EQ(manager.GetObjectAt(1), c);
  EXPECT_STREQ(manager.entries[0].name.CStr(), "b");
  EXPECT_EQ(manager.GetObjectAt(2), nullptr);
  // After the removal the valid indices are 0 and 1; an index equal to the count is refused just
  // like a negative one.
  EXPECT_EQ(manager.RemoveAt(2), 0);
  EXPECT_EQ(manager.RemoveAt(-1), 0);
  // A registered object leaves the registry when it is destroyed.
  vlibObjectRelease(b);
  EXPECT_EQ(manager.GetCount(), 1);
  EXPECT_EQ(manager.IndexOf(c), 0);
  vlibObjectRelease(a);
  vlibObjectRelease(c);
}

TEST_F(ObjManTest, SearchKeyIsTheTextAfterTheLastSlash) {
  ObjMan& manager = vlibObjMan();
  vlibObject* plain = new vlibObject();
  vlibObject* nested = new vlibObject();
  plain->SetName("c.qmm");
  nested->SetName("x/c.qmm");
  // The nested name goes in first on purpose. Only the search text is cut at its last slash:
  // "a/b/c.qmm" becomes "c.qmm", which equals the plain name at index 1. If stored names were cut
  // too, "x/c.qmm" at index 0 would be found first.
  manager.Register(nested, ObjMan::kMotionSet);
  manager.Register(plain, ObjMan::kMotionSet);
  EXPECT_EQ(manager.FindByName("a/b/c.qmm", ObjMan::kMotionSet), 1);
  EXPECT_EQ(manager.FindByName("a/b/c.qmm", ObjMan::kAnyKind), 1);
  EXPECT_EQ(manager.FindByName("c.qmm", ObjMan::kModelData), -1) << "kinds must match";
  EXPECT_EQ(manager.FindByName("", ObjMan::kAnyKind), -1);
  EXPECT_EQ(manager.FindByName(nullptr, ObjMan::kAnyKind), -1);
  vlibObjectRelease(plain);
  vlibObjectRelease(nested);
}

TEST_F(ObjManTest, ReleaseSharedUnregistersTheLastHolder) {
  ObjMan& manager = vlibObjMan();
  vlibObject* object = new vlibObject();
  manager.Register(object, 1);
  vlibObjectRetain(object);
  // The result 1 says that a reference was given up, it is not the remaining count: both calls
  // return 1, though the references go from 2 to 1 and then to 0.
  EXPECT_EQ(manager.ReleaseShared(object), 1);
  EXPECT_EQ(manager.GetCount(), 1) << "another holder remains";
  EXPECT_EQ(manager.ReleaseShared(object), 1);
  EXPECT_EQ(manager.GetCount(), 0);
  EXPECT_EQ(manager.ReleaseShared(nullptr), 0);
}

TEST_F(ObjManTest, UpdateAllSkipsDeadEntries) {
  ObjMan& manager = vlibObjMan();
  auto* live = new CountingObject();
  auto* dead = new CountingObject();
  manager.Register(live, 1);
  manager.Register(dead, 1);
  dead->magic_ = 0;  // a foreign pointer left in the registry
  vlibObjManUpdateAll();
  EXPECT_EQ(live->updates, 1);
  EXPECT_EQ(dead->updates, 0);
  // The entry is removed by index while the object still counts as dead. The magic word must be
  // back before the release, since a release ignores a pointer without it and the object would
  // leak.
  manager.RemoveAt(1);
  dead->magic_ = vlibObject::kMagic;
  vlibObjectRelease(dead);
  vlibObjectRelease(live);
}

TEST_F(ObjManTest, DumpAllIndentsEveryRegisteredObject) {
  ObjMan& manager = vlibObjMan();
  auto* first = new CountingObject();
  auto* second = new CountingObject();
  manager.Register(first, 1);
  manager.Register(second, 2);
  manager.DebugDumpAll(4, 9);
  // The registry adds 2 to the column, 4 + 2 = 6, and hands on the value 9 unchanged.
  const std::vector<std::pair<int, int>> once = {{6, 9}};
  EXPECT_EQ(first->dumps, once);
  EXPECT_EQ(second->dumps, once);
  manager.ReleaseShared(first);
  manager.ReleaseShared(second);
}
