// Model data, motion sets and motion controls over model and motion files written by the package
// tools and loaded through the engine's loader thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/graphics/tests/package_fixture.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dpackage.h"
#include "engine/graphics/v3dtext.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibfile.h"
#include "engine/qmx/qmxchunk.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vxheap.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "engine/io/vlibpicture.h"
#include "engine/io/vlibtexture.h"
#include "tools/pictures/pictures.h"
#include "tools/qmx/qmxwriter.h"

using namespace vlib::graphics;

// A frame wait lets the loader thread work and runs the data upkeep; no display frame is drawn.
extern "C" void __wrap__Z18vlibWaitFrameTimedv() {
  // The function's name is the mangled vlibWaitFrameTimed() behind the prefix the linker's --wrap
  // option looks for, so it must change together with the engine function's signature. The delay
  // is in microseconds: 1000 gives other threads one millisecond per frame wait.
  sceKernelDelayThread(1000);
  vlibDataUpdate();
}

namespace {

using Bytes = std::vector<std::uint8_t>;

// The arm hangs under the root, so its rest position in the world is (0, 10, 0) + (5, 0, 0) = (5,
// 10, 0). The tests tell local from world matrices by that 10. Only the arm carries a mesh.
Bytes ModelFile() {
  qmxtool::Model model;
  int material = model.AddMaterial("grey", {0.5f, 0.5f, 0.5f, 1.0f});
  int box = model.AddBox("box", {1, 1, 1}, material);
  int root = model.AddNode("root", -1, qmxtool::Translation(0, 10, 0));
  int arm = model.AddNode("arm", root, qmxtool::Translation(5, 0, 0));
  model.Attach(arm, box);
  return model.Write();
}

// Group 0 has two layers (textures a and b), group 1 one layer with texture a; priorities 3 and 5.
Bytes LayeredModelFile() {
  // The two priorities differ so that a test reading raw group values can tell the groups apart,
  // whatever order the file stores them in.
  qmxtool::Model model;
  qmxtool::Material two;
  two.name = "two";
  two.priority = 3.0f;
  two.layers.resize(2);
  // Textures are named by path and extension on purpose, as binding has to match them to pictures
  // registered as "a" and "b".
  two.layers[0].texture = "disc0:/a.tm2";
  two.layers[1].texture = "disc0:/b.tm2";
  // Only this layer gets a blend of its own, so a test can see whether a change reached second
  // layers and left first layers alone.
  two.layers[1].blend = 17;
  qmxtool::Material one;
  one.name = "one";
  one.priority = 5.0f;
  one.layers.resize(1);
  // Texture a is used a second time, so the model has three layers but only two distinct textures,
  // which is the texture count the clone test expects.
  one.layers[0].texture = "disc0:/a.tm2";
  int first = model.AddMaterial(two);
  int second = model.AddMaterial(one);
  int root = model.AddNode("root", -1, qmxtool::Translation(0, 0, 0));
  model.Attach(root, model.AddBox("box", {1, 1, 1}, first));
  model.Attach(root, model.AddBox("lid", {1, 1, 1}, second));
  return model.Write();
}

// Each pixel takes four bytes, so 8 * 8 * 4 = 256 bytes must be filled to match the width and
// height.
Bytes PictureFile() {
  tools::pictures::Tim2Picture p;
  p.width = 8;
  p.height = 8;
  p.pixels.assign(8 * 8 * 4, 0x40);
  return tools::pictures::writeTim2({p});
}

// Length 2.0 s; the arm turns about z; "ghost" names no node of the model.
Bytes MotionFile(float angle) {
  // Key times are in seconds. Translations repeat the model's rest offsets, so the arm's turn is
  // the only thing playback changes, and the sign of the angle separates walk from wave. The order
  // of the AddTrack calls fixes the track indices the tests use: root 0, arm 1, ghost 2.
  qmxtool::Motion motion(2.0f);
  motion.AddTrack("root").Key(0, {0, 10, 0}, {0, 0, 0, 1}).Key(2, {0, 10, 0}, {0, 0, 0, 1});
  motion.AddTrack("arm")
      .Key(0, {5, 0, 0}, {0, 0, 0, 1})
      .Key(2, {5, 0, 0}, qmxtool::QuatZ(angle));
  motion.AddTrack("ghost").Key(0, {0, 0, 0}, {0, 0, 0, 1});
  return motion.Write();
}

// Length 6.0 s; the camera pulls back along z from -100 to -700.
Bytes CameraMotionFile() {
  // The pull back is even, 600 units in 6 seconds, so the view differs at every time between the
  // keys.
  qmxtool::Motion motion(6.0f);
  motion.AddTrack("camera")
      .Key(0, {0, 0, -100}, {0, 0, 0, 1})
      .Key(6, {0, 0, -700}, {0, 0, 0, 1});
  return motion.Write();
}

// Fixture whose SetUp writes the files that the tests then open as "disc0:/" plus the same name. A
// test that needs a further file writes it before its Run call, and the body given to Run does the
// loading.
class ModelTest : public PackageFilesTest {
 protected:
  void SetUp() override {
    PackageFilesTest::SetUp();
    // The frame interval is a process-wide setting, so it is saved here and put back in TearDown;
    // otherwise later tests in the same process would run with this one.
    savedInterval_ = vlibModuleConfig.frameInterval;
    vlibModuleConfig.frameInterval = 1;
    Write("m.qmx", ModelFile());
    Write("walk.qmm", MotionFile(1.0f));
    Write("wave.qmm", MotionFile(-1.0f));
    // 64 equal bytes hold no valid motion header, so the file opens and reads but cannot be used
    // as a motion.
    Write("bad.qmm", Bytes(64, 0x5A));
    Write("layers.qmx", LayeredModelFile());
    Write("a.tm2", PictureFile());
    Write("b.tm2", PictureFile());
  }
  void TearDown() override {
    // Put back before the base fixture is taken down, in the reverse order of SetUp.
    vlibModuleConfig.frameInterval = savedInterval_;
    PackageFilesTest::TearDown();
  }

  std::int32_t savedInterval_ = 1;
};

}  // namespace

TEST_F(ModelTest, ModelDataLoadsNodesAndRestMatrices) {
  Run([] {
    auto* model = new v3dModel("disc0:/m.qmx");
    // A failed ASSERT returns from the function it stands in, here the lambda, which therefore has
    // to return void. It is used where the following lines would follow a null pointer; EXPECT is
    // used where the test can go on.
    ASSERT_NE(model->Data(), nullptr);
    // The load status counts the other way from HasContent: 0 is a finished load and 1 a failed
    // one, as the missing file below shows.
    EXPECT_EQ(model->GetLoadStatus(), 0);
    EXPECT_EQ(model->HasContent(), 1);
    EXPECT_EQ(model->GetNodeCount(), 2);
    int arm = model->FindNode("arm");
    ASSERT_GE(arm, 0);
    qmxMatrix m;
    model->GetBoneMatrix(arm, &m);
    // Row 3 of a matrix holds the translation, so m[3][0] is x and m[3][1] is y.
    EXPECT_FLOAT_EQ(m.m[3][0], 5.0f);
    EXPECT_FLOAT_EQ(m.m[3][1], 10.0f) << "the rest world matrix includes the parent";
    // With two nodes the valid indices are 0 and 1, so 2 is the first one past the end.
    model->GetBoneMatrix(2, &m);
    EXPECT_EQ(m.m[3][0], 0.0f) << "an index equal to the node count gives the identity";
    EXPECT_EQ(model->FindNode("nothing"), -1);
    vlibObjectRelease(model);

    // A model whose file is missing is still a usable object that has to be released; only its
    // data pointer stays null.
    auto* missing = new v3dModel("disc0:/absent.qmx");
    EXPECT_EQ(missing->Data(), nullptr);
    EXPECT_EQ(missing->GetLoadStatus(), 1);
    EXPECT_EQ(missing->HasContent(), 0);
    vlibObjectRelease(missing);
  });
}

TEST_F(ModelTest, SameMotionFileInTwoSlotsLoadsOnce) {
  Run([] {
    auto* model = new v3dModel("disc0:/m.qmx");
    model->LoadMotion("disc0:/walk.qmm", 0);
    // Slot 1 is skipped, so the set grows to the highest slot plus one: slots 0 to 2 make a count
    // of 3, with a gap in the middle.
    model->LoadMotion("disc0:/walk.qmm", 2);
    v3dMotionData* set = model->Control()->set_;
    ASSERT_EQ(set->slotCount_, 3);
    EXPECT_NE(set->slots_[0], nullptr);
    EXPECT_EQ(set->slots_[0], set->slots_[2]);
    // The same file again in its own slot keeps it; the program goes on.
    EXPECT_EQ(set->Load("disc0:/walk.qmm", 0), 1);
    EXPECT_EQ(set->slots_[0], set->slots_[2]);
    v3dSingleMotionData* shared = set->slots_[0];
    // Each slot holds the shared motion by itself. Emptying slot 0 must leave the object alive for
    // slot 2, and only the second release lets it go.
    set->ReleaseSlot(0);
    EXPECT_EQ(set->slots_[2], shared);
    EXPECT_EQ(vlibObjectIsValid(shared), 1);
    set->ReleaseSlot(2);
    EXPECT_EQ(set->slots_[2], nullptr);
    // Slot -1 appends.
    EXPECT_EQ(set->Load("disc0:/wave.qmm", -1), 1);
    // Appending goes behind the last slot even though slots 0 to 2 are empty by now: the new
    // motion lands in slot 3 and the count becomes 4.
    EXPECT_EQ(set->slotCount_, 4);
    EXPECT_EQ(set->Load("disc0:/bad.qmm", -1), 0) << "a damaged file fails to relocate";
    // The failed load still took slot 4. The return value of 0 reports the failure, and the object
    // left in the slot reports it again through its status.
    EXPECT_EQ(set->slots_[4]->GetLoadStatus(), 1);
    EXPECT_EQ(set->Load("", 0), 0);
    vlibObjectRelease(model);
  });
}

TEST_F(ModelTest, TrackMapAndSectionClamping) {
  Run([] {
    auto* model = new v3dModel("disc0:/m.qmx");
    model->LoadMotion("disc0:/walk.qmm", 0);
    v3dMotionControl* control = model->Control();
    // The map starts with the number of tracks, followed by one node index per track in file
    // order, so track t is found at map[t + 1].
    const std::int16_t* map = control->set_->GetTrackMap(0);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map[0], 3);
    EXPECT_EQ(map[1], model->FindNode("root"));
    EXPECT_EQ(map[2], model->FindNode("arm"));
    EXPECT_EQ(map[3], -1) << "a track without a node";
    EXPECT_FLOAT_EQ(control->GetMotionLength(0), 2.0f);

    // Every value here is out of range on purpose. The section -1 to 1000 is cut to the motion's
    // own 0 to 2 seconds, and speed 0 is replaced by 1.0, which moves the time on by 1/60 second
    // per step.
    control->PlaySection(0, 0, -1.0f, 1000.0f, 0.0f);
    vlibTween* x = control->blend_.current;
    EXPECT_EQ(control->GetCurrent(), 0);
    EXPECT_EQ(x->start, 0.0f);
    EXPECT_EQ(x->end, 2.0f);
    EXPECT_EQ(x->value, 0.0f);
    EXPECT_FLOAT_EQ(x->step, 1.0f / 60.0f) << "speeds below 1/60 play at 1.0";
    // Only slot 0 is filled, so 7 lies above the slots and -1 below them. Both calls must leave
    // the motion that is playing untouched.
    control->PlayEx(7, 0, 0, 1, 0, 1);
    control->PlayEx(-1, 0, 0, 1, 0, 1);
    EXPECT_EQ(control->GetCurrent(), 0) << "motions outside the slots are ignored";
    vlibObjectRelease(model);
  });
}

TEST_F(ModelTest, CrossFadeHandsOverAndReverses) {
  Run([] {
    auto* model = new v3dModel("disc0:/m.qmx");
    model->LoadMotion("disc0:/walk.qmm", 0);
    model->LoadMotion("disc0:/wave.qmm", 1);
    v3dMotionControl* control = model->Control();
    control->Play(0, 1, 0.0f);
    // A fade of 0.5 seconds takes 30 steps of 1/60. The weight is the share of the current motion:
    // it starts at 1 and loses 1/30 with each Advance, while the incoming motion waits in next.
    control->Play(1, 1, 0.5f);
    EXPECT_EQ(control->blend_.next->tag, 1);
    EXPECT_EQ(control->blend_.weight, 1.0f);
    control->Advance();
    EXPECT_NEAR(control->blend_.weight, 1.0f - 1.0f / 30.0f, 1e-5f);
    // After one step the weight is 29/30. Asking for the outgoing motion again swaps current and
    // next and turns the weight into its complement, 1 - 29/30 = 1/30, so the visible mix does not
    // jump.
    control->Play(0, 1, 0.5f);
    EXPECT_EQ(control->GetCurrent(), 1) << "playing the outgoing motion reverses the fade";
    EXPECT_NEAR(control->blend_.weight, 1.0f / 30.0f, 1e-5f);
    // One step uses up the remaining 1/30. The second is room for rounding, and the bound makes a
    // fade that never ends fail the test instead of hanging it.
    for (int i = 0; i < 2 && control->blend_.blending; ++i) control->Advance();
    EXPECT_EQ(control->blend_.blending, 0);
    EXPECT_EQ(control->GetCurrent(), 0);
    // A tag of -1 means that no motion is waiting, so the hand-over has emptied the incoming side.
    EXPECT_EQ(control->blend_.next->tag, -1);
    vlibObjectRelease(model);
  });
}

TEST_F(ModelTest, AdvancePosesTheArmAndSurvivesABadIndex) {
  Run([] {
    auto* model = new v3dModel("disc0:/m.qmx");
    model->LoadMotion("disc0:/walk.qmm", 0);
    v3dMotionControl* control = model->Control();
    int arm = model->FindNode("arm");
    control->Advance();
    EXPECT_FLOAT_EQ(control->Palette()[arm].m[3][1], 10.0f) << "no motion: the rest pose";
    // Start and end are both 2.0, so whatever the step, the pose is sampled exactly at the last
    // key, where the arm has its full turn of 1 radian.
    control->PlaySection(0, 0, 2.0f, 2.0f, 1.0f);
    control->Advance();
    const qmxMatrix& posed = control->Palette()[arm];
    // The writer stores translations with a fourth component of 0, so the parent's offset does
    // not carry into the child here; the sampled local offset and turn do.
    EXPECT_FLOAT_EQ(posed.m[3][0], 5.0f);
    EXPECT_NEAR(posed.m[0][0], std::cos(1.0f), 1e-4f) << "turned by the motion";
    // The tag is overwritten directly because the play calls ignore such an index. Advance then
    // has to report 0, forget the motion and fall back to the rest pose, whose m[0][0] is 1
    // instead of cos(1), about 0.54.
    control->blend_.current->tag = 9;  // an index no slot has
    EXPECT_EQ(control->Advance(), 0);
    EXPECT_EQ(control->GetCurrent(), -1);
    EXPECT_FLOAT_EQ(control->Palette()[arm].m[0][0], 1.0f);
    vlibObjectRelease(model);
  });
}

TEST_F(ModelTest, CopiesShareModelDataAndKeepCountsBalanced) {
  Run([] {
    auto* source = new v3dModel("disc0:/m.qmx");
    source->LoadMotion("disc0:/walk.qmm", 0);
    v3dModelData* data = source->Data();
    // The clone takes a second reference on the model data and shares the motion set, but gets a
    // control of its own whose model_ points back at the clone. Sharing the control would tie the
    // playback of the two models together.
    v3dModel* copy = source->Clone();
    EXPECT_EQ(copy->Data(), data);
    EXPECT_EQ(data->refCount_, 2);
    ASSERT_NE(copy->Control(), nullptr);
    EXPECT_NE(copy->Control(), source->Control());
    EXPECT_EQ(copy->Control()->set_, source->Control()->set_) << "copies share the motion set";
    EXPECT_EQ(copy->Control()->model_, copy);
    auto* other = new v3dModel();
    // The first pass raises the count from 2 to 3. The next two must drop the held reference for
    // each one they take; without that the count would end at 5.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(other->Assign(source), 1);
    EXPECT_EQ(data->refCount_, 3) << "assigning again drops what the model held";
    // Assigning null empties the model and returns 0, and its reference on the data goes with it.
    EXPECT_EQ(other->Assign(nullptr), 0);
    EXPECT_EQ(data->refCount_, 2);
    vlibObjectRelease(other);
    vlibObjectRelease(copy);
    EXPECT_EQ(data->refCount_, 1);
    vlibObjectRelease(source);
  });
}

// Works on the global frame count without a running engine, so both globals are saved first and
// restored at the end. The rule under test: data drawn in frame n is parked if its last reference
// goes before frame n + 3, and a sweep from that frame on deletes it.
TEST(v3dModelData, DroppedWithinThreeFramesOfADrawIsParked) {
  std::int32_t savedFrame = vlibSystemState.frameCount;
  std::int32_t savedSkip = vlibSystemState.frameSkip;
  auto frame = [](int n) { vlibSystemState.frameCount = 1000 + n; };
  frame(0);
  auto* parked = new v3dModelData();
  auto* late = new v3dModelData();
  parked->MarkDrawn();
  late->MarkDrawn();
  frame(2);
  // The result 0 says no reference is left, yet the object is still valid, because the graveyard
  // now holds it.
  EXPECT_EQ(vlibObjectRelease(parked), 0);
  EXPECT_EQ(vlibObjectIsValid(parked), 1) << "parked in frame n + 2";
  EXPECT_EQ(v3dModelData::GraveyardCount(), 1);
  frame(3);
  v3dModelData::SweepGraveyard();
  EXPECT_EQ(v3dModelData::GraveyardCount(), 0) << "deleted by the sweep in frame n + 3";
  // Drawn in frame 0 and released in frame 3, the difference is 3, so this one never enters the
  // graveyard.
  vlibObjectRelease(late);
  EXPECT_EQ(v3dModelData::GraveyardCount(), 0) << "dropped in frame n + 3: deleted at once";

  // A full graveyard deletes at once and asks for skipped frames.
  std::vector<v3dModelData*> many;
  // 101 is one more than the graveyard holds. All are drawn in frame 3 and released in the same
  // frame, so the first 100 are parked and the last finds no room.
  for (int i = 0; i < 101; ++i) {
    many.push_back(new v3dModelData());
    many.back()->MarkDrawn();
  }
  // Cleared first, so that the 30 checked below can only come from the release that found the
  // graveyard full.
  vlibSystemState.frameSkip = 0;
  for (v3dModelData* data : many) vlibObjectRelease(data);
  EXPECT_EQ(v3dModelData::GraveyardCount(), 100);
  EXPECT_EQ(vlibSystemState.frameSkip, 30);
  // Frame 10 is seven frames after the draw, well past the three the rule asks for, so one sweep
  // empties the graveyard.
  frame(10);
  v3dModelData::SweepGraveyard();
  EXPECT_EQ(v3dModelData::GraveyardCount(), 0);
  vlibSystemState.frameCount = savedFrame;
  vlibSystemState.frameSkip = savedSkip;
}

// Loads the textured model and a motion, draws it (the frame count is past the next run's start)
// and drops it: it stays parked.
static void LoadDrawAndDrop(int start) {
  // These checks stand in a void function of their own because ASSERT cannot be used in the
  // restart test's console lambda, which returns an int. The start number in the messages tells
  // which round failed.
  auto* model = new v3dModel("disc0:/layers.qmx");
  ASSERT_NE(model->Data(), nullptr) << "start " << start;
  EXPECT_EQ(model->GetLoadStatus(), 0) << "start " << start;
  EXPECT_GT(model->Data()->texturesLoaded_, 0) << "start " << start;
  model->LoadMotion("disc0:/walk.qmm", 0);
  EXPECT_EQ(model->GetLoadStatus(), 0) << "start " << start << ": the motion loaded too";
  for (int frame = 0; frame < 5; ++frame) vlibWaitFrame();
  // MarkDrawn takes the place of a real draw. The release follows in the same frame, so the model
  // data must be parked and not deleted, which is the state the engine's end has to deal with.
  model->Data()->MarkDrawn();
  vlibObjectRelease(model);
  EXPECT_EQ(v3dModelData::GraveyardCount(), 1) << "drawn this frame: parked";
}

// A model dropped just after a draw is parked when its engine ends. The engine starts again in
// the same process (as after a module hand-over), its heap made anew over the memory of the run
// before: nothing of that run may live on into the next, neither the parked model data (swept in
// the next run, their buffers would be freed into its heap, under the loader's records) nor a
// picture manager made again as they give their pictures back (the next run would use it).
TEST_F(ModelTest, EngineRestartsLoadTexturedModelsAfterParkedModelData) {
  platform::hostOptions().headless = true;
  // The first round only leaves something parked; the later ones start on memory an earlier run
  // has used, which is where leftovers would show.
  for (int start = 0; start < 4; ++start) {
    platform::kernel::runConsole([start] {
      // The started flag is process-wide, so it is set back to 0 before each start.
      vlibSystemState.started = 0;
      vlibInitialize();
      LoadDrawAndDrop(start);
      vlibShutdown();
      // LoadDrawAndDrop left exactly one entry parked, so a count of 0 here shows that the
      // shutdown itself cleared it.
      EXPECT_EQ(v3dModelData::GraveyardCount(), 0) << "none outlives its engine";
      EXPECT_EQ(vlibPictureManager::Current(), nullptr) << "no picture manager outlives its engine";
      return 0;
    });
  }
  vx::heap::Init();  // the engine's end took the heap the later cases of this process allocate from
}

TEST_F(ModelTest, CameraMotionDrivesTheView) {
  Write("camera.qmm", CameraMotionFile());
  Run([] {
    auto* camera = new v3dCamera();
    EXPECT_EQ(camera->GetMotionLength(), 0.0f) << "no motion";
    camera->LoadMotion("disc0:/camera.qmm");
    EXPECT_FLOAT_EQ(camera->GetMotionLength(), 6.0f);
    // The last two arguments are start and end time. Going from 5 to 2 makes the cursor run with
    // direction -1, so the time has to fall with the next Apply.
    camera->PlayMotion(0, 5.0f, 2.0f);
    EXPECT_EQ(camera->motion_->cursor_->direction, -1.0f) << "start after end runs backwards";
    EXPECT_FLOAT_EQ(camera->GetMotionTime(), 5.0f);
    // Apply moves the motion time on and also computes the view. GetViewMatrix returns the address
    // of the matrix in use, so comparing pointers shows whether the motion or the camera's own
    // vectors supply it.
    camera->Apply();
    EXPECT_EQ(camera->GetViewMatrix(), &camera->motionView_);
    EXPECT_LT(camera->GetMotionTime(), 5.0f);
    camera->PlayMotion(0, 9.0f, 0.0f);
    EXPECT_FLOAT_EQ(camera->GetMotionTime(), 6.0f) << "a start beyond the length is clamped";
    camera->SetMotion(nullptr);
    camera->Apply();
    EXPECT_EQ(camera->GetViewMatrix(), &camera->view_) << "the camera's own vectors again";
    vlibObjectRelease(camera);
  });
}

// A finished camera motion keeps the view it sampled last, frame after frame. Its "end" goes to
// row 8 of the debug line, which has three rows: the text is dropped, nothing is written past the
// line's cells.
TEST_F(ModelTest, FinishedCameraMotionHoldsItsLastView) {
  Write("camera.qmm", CameraMotionFile());
  Run([] {
    vlibQmxGetContext();
    v3dText* text = vlibTextGetDefault();
    ASSERT_NE(text, nullptr);
    // Old debug text would still be in the cells, so the line is cleared before the check that
    // nothing was written means anything.
    text->ClearDebug();
    auto* camera = new v3dCamera();
    camera->LoadMotion("disc0:/camera.qmm");
    // Only the last 0.2 seconds are played. At 1/60 second per call that is about 12 calls, so a
    // bound of 20 is enough and still stops a motion that never finishes.
    camera->PlayMotion(0, 5.8f, 6.0f);
    for (int i = 0; i < 20 && !camera->motion_->cursor_->finished; ++i) camera->Apply();
    EXPECT_EQ(camera->motion_->cursor_->finished, 1);
    EXPECT_FLOAT_EQ(camera->GetMotionTime(), 6.0f);
    // A copy, not a reference: motionView_ is a member of the camera, so comparing it with itself
    // later would prove nothing. The comparison is by bytes, so even a tiny drift between frames
    // fails.
    const qmxMatrix last = camera->motionView_;
    for (int i = 0; i < 3; ++i) {
      camera->Apply();
      EXPECT_EQ(std::memcmp(&camera->motionView_, &last, sizeof last), 0) << i;
      EXPECT_EQ(camera->GetViewMatrix(), &camera->motionView_);
    }
    vlibObjectRelease(camera);
    const vlibTextLine& debug = text->lines_[v3dText::kDebugLine];
    EXPECT_EQ(debug.rows, 3);
    // Row 8 shows that the end text really was attempted. Without this check, empty cells could
    // just as well mean that nothing tried to print.
    EXPECT_EQ(debug.cursorRow, 8) << "the cursor was set for the text";
    for (int i = 0; i < debug.columns * debug.rows; ++i) EXPECT_EQ(debug.cells[i].code, 0) << i;
  });
}

TEST_F(ModelTest, LoadingAgainInsideAWorldKeepsCountsBalanced) {
  Run([] {
    auto* world = new v3dWorld();
    auto* model = new v3dModel("disc0:/m.qmx");
    // The world takes its own reference, so the model now has two, the test's and the world's.
    // Loading and assigning below must leave both the count and the world's single entry as they
    // are.
    world->AddFrame(model);
    EXPECT_EQ(model->LoadModel("disc0:/m.qmx"), 1);
    auto* source = new v3dModel("disc0:/m.qmx");
    EXPECT_EQ(model->Assign(source), 1);
    EXPECT_EQ(world->count_, 1) << "the model stays in the world";
    EXPECT_EQ(model->refCount_, 2);
    vlibObjectRelease(source);
    vlibObjectRelease(model);
    EXPECT_EQ(vlibObjectIsValid(model), 1) << "the world's reference keeps it";
    vlibObjectRelease(world);
    EXPECT_EQ(vlibObjectIsValid(model), 0) << "and goes with the world";
  });
}

TEST_F(ModelTest, BonePositionsAndMotionTracks) {
  Run([] {
    auto* model = new v3dModel("disc0:/m.qmx");
    int arm = model->FindNode("arm");
    // This matrix is a flat array: element 12 is row 3, column 0, the x translation that qmxMatrix
    // calls m[3][0]. The arm's x of 5 plus 100 gives the 105 expected below.
    model->state_->matrix.m[12] = 100.0f;
    qmxVector position;
    model->GetBonePosition(arm, &position);
    EXPECT_FLOAT_EQ(position.x, 105.0f) << "the frame's placement applies after the bone's";
    EXPECT_FLOAT_EQ(position.y, 10.0f);
    // For an invalid node the position is 0, not 100, so the frame's placement is left out as
    // well.
    model->GetBonePosition(7, &position);
    EXPECT_FLOAT_EQ(position.x, 0.0f) << "an invalid node gives the identity";
    EXPECT_EQ(model->GetMotionTrackCount(), 0);
    EXPECT_EQ(model->FindMotionTrack("arm"), -1);
    model->LoadMotion("disc0:/walk.qmm", 0);
    // All tracks of the file count, including "ghost", which drives no node. Track indices follow
    // the file and are not node indices.
    EXPECT_EQ(model->GetMotionTrackCount(), 3);
    EXPECT_EQ(model->FindMotionTrack("arm"), 1);
    EXPECT_STREQ(model->GetMotionTrackName(2), "ghost");
    vlibObjectRelease(model);
  });
}

TEST_F(ModelTest, LayerOverridesAndRestore) {
  Run([] {
    // Data from the object manager is shared between users and goes back through ReleaseShared,
    // unlike objects made with new, which take vlibObjectRelease.
    auto* data = vlibObjMan().FindOrLoadModelData("disc0:/m.qmx");
    ASSERT_NE(data, nullptr);
    const qmxChunkModel* root = qmxModel::Root(data->File());
    const auto* material = static_cast<const qmxChunkMaterial*>(root->Materials(0));
    const std::uint8_t* layer = material->Layers(0)->Payload();
    const std::uint8_t* group = material->Payload();
    // The values lie at byte offsets in raw file data. Copying them out with memcpy avoids reading
    // through a pointer of the wrong type or alignment.
    auto word = [](const std::uint8_t* p, int at) {
      std::uint32_t w;
      std::memcpy(&w, p + at, 4);
      return w;
    };
    // The 16-bit number at byte 8 of a group goes up whenever the group is changed, so comparing
    // it before and after a call shows whether the call touched the group.
    auto counter = [&] {
      std::uint16_t c;
      std::memcpy(&c, group + 8, 2);
      return c;
    };
    std::uint32_t blend = word(layer, 36);
    std::uint16_t before = counter();
    data->ApplyLayerState(17, 4, 1);
    EXPECT_EQ(word(layer, 36), 17u);
    // Only the requested bit is tested, as the byte may hold others.
    EXPECT_EQ(layer[51] & 4, 4);
    EXPECT_EQ(layer[46], 63);
    EXPECT_EQ(layer[47], 20);
    std::uint16_t applied = counter();
    EXPECT_GT(applied, before) << "the changed group is compiled again";
    data->ApplyLayerState(17, 4, 1);
    EXPECT_EQ(counter(), applied) << "the same state again touches nothing";
    // Restoring is a change too: the saved blend comes back and the counter rises again, so the
    // group is compiled with its old values. modified_ at 0 then says nothing is left to restore.
    data->RestoreLayers();
    EXPECT_EQ(word(layer, 36), blend);
    EXPECT_GT(counter(), applied);
    EXPECT_EQ(data->modified_, 0);
    vlibObjMan().ReleaseShared(data);
  });
}

namespace {

// The file keeps its own group order: the group with two layers is found by its layer count.
int TwoLayerGroup(const qmxModelFile* file) {
  // Gives 0 or 1, and callers take 1 minus the result as the other group, so this works only for a
  // model with exactly two groups, one of which has two layers.
  const auto* m = static_cast<const qmxChunkMaterial*>(qmxModel::Root(file)->Materials(0));
  return m->LayersCount() == 2 ? 0 : 1;
}

// Reads a 32-bit word of a layer. The tests use two offsets: 28 for the texture index and 36 for
// the blend.
std::uint32_t LayerWord(const qmxModelFile* file, int group, int layer, int at) {
  const auto* material = static_cast<const qmxChunkMaterial*>(qmxModel::Root(file)->Materials(group));
  std::uint32_t w;
  std::memcpy(&w, material->Layers(layer)->Payload() + at, 4);
  return w;
}

std::uint16_t GroupCounter(const qmxModelFile* file, int group) {
  std::uint16_t c;
  std::memcpy(&c, qmxModel::Root(file)->Materials(group)->Payload() + 8, 2);
  return c;
}

// The first four bytes of a group are its priority as a float, 3.0 or 5.0 as the layered model was
// written.
float GroupValue(const qmxModelFile* file, int group) {
  float v;
  std::memcpy(&v, qmxModel::Root(file)->Materials(group)->Payload(), 4);
  return v;
}

}  // namespace

TEST_F(ModelTest, SetMaterialTextureRebindsOnlyLayersOfThatName) {
  Run([] {
    auto* data = vlibObjMan().FindOrLoadModelData("disc0:/layers.qmx");
    ASSERT_NE(data, nullptr);
    const qmxModelFile* file = data->File();
    const int t = TwoLayerGroup(file), o = 1 - t;
    // Binding comes first, so that the layers hold real texture indices and the value saved for
    // layer b is the one a wrong rebind would overwrite.
    data->BindTextures();
    std::uint32_t b = LayerWord(file, t, 1, 28);
    std::uint16_t before0 = GroupCounter(file, t), before1 = GroupCounter(file, o);
    // The index is stored as given, so 42 need not belong to a loaded picture. Both groups have a
    // layer with this texture, so both counters must rise.
    data->SetMaterialTexture("disc0:/a.tm2", 42);
    EXPECT_EQ(LayerWord(file, t, 0, 28), 42u);
    EXPECT_EQ(LayerWord(file, o, 0, 28), 42u);
    EXPECT_EQ(LayerWord(file, t, 1, 28), b) << "a layer of another texture keeps its index";
    std::uint16_t after0 = GroupCounter(file, t), after1 = GroupCounter(file, o);
    EXPECT_GT(after0, before0);
    EXPECT_GT(after1, before1);
    data->SetMaterialTexture("disc0:/none.tm2", 9);
    EXPECT_EQ(GroupCounter(file, t), after0) << "a name no layer uses marks nothing";
    EXPECT_EQ(GroupCounter(file, o), after1);
    vlibObjMan().ReleaseShared(data);
  });
}

TEST_F(ModelTest, ForceSecondLayersBlendLeavesFirstLayers) {
  Run([] {
    auto* data = vlibObjMan().FindOrLoadModelData("disc0:/layers.qmx");
    ASSERT_NE(data, nullptr);
    const qmxModelFile* file = data->File();
    const int t = TwoLayerGroup(file), o = 1 - t;
    std::uint32_t first = LayerWord(file, t, 0, 36), single = LayerWord(file, o, 0, 36);
    // Checked before the call, because the change to 1 proves something only if the blend was
    // different before.
    ASSERT_EQ(LayerWord(file, t, 1, 36), 17u);
    std::uint16_t before = GroupCounter(file, t);
    data->ForceSecondLayersBlend();
    EXPECT_EQ(LayerWord(file, t, 1, 36), 1u);
    EXPECT_EQ(LayerWord(file, t, 0, 36), first);
    EXPECT_EQ(LayerWord(file, o, 0, 36), single);
    EXPECT_GT(GroupCounter(file, t), before) << "the group is compiled again";
    vlibObjMan().ReleaseShared(data);
  });
}

TEST_F(ModelTest, OffsetSavedValuesIsRelativeToTheFirstSavedValues) {
  Run([] {
    auto* data = vlibObjMan().FindOrLoadModelData("disc0:/layers.qmx");
    ASSERT_NE(data, nullptr);
    const qmxModelFile* file = data->File();
    const int t = TwoLayerGroup(file), o = 1 - t;
    // The file's priorities 3 and 5 are saved at the first call and every offset is added to
    // those: 3 + 1.5 = 4.5, and later 3 + 0.5 = 3.5, not 4.5 + 0.5 = 5. An offset of 0 therefore
    // brings back the original.
    data->OffsetSavedValues(1.5f);
    EXPECT_EQ(GroupValue(file, t), 4.5f);
    EXPECT_EQ(GroupValue(file, o), 6.5f);
    data->OffsetSavedValues(0.5f);
    EXPECT_EQ(GroupValue(file, t), 3.5f) << "offsets do not add up";
    EXPECT_EQ(GroupValue(file, o), 5.5f);
    data->OffsetSavedValues(0.0f);
    EXPECT_EQ(GroupValue(file, t), 3.0f);
    vlibObjMan().ReleaseShared(data);
  });
}

TEST_F(ModelTest, CloneHoldsItsOwnTexturesWithoutFileData) {
  Run([] {
    auto* data = vlibObjMan().FindOrLoadModelData("disc0:/layers.qmx");
    ASSERT_NE(data, nullptr);
    // Binding before the clone is made fills in the bound state and the registry generation, so
    // their copies can be compared with something meaningful.
    data->BindTextures();
    ASSERT_EQ(data->textureCount_, 2);
    vlibPictureManager* pictures = vlibTextureRegistryGet()->GetPictures();
    int a = data->textures_[0];
    // The picture's count while only the original holds it. The clone adds one, and releasing the
    // original takes one away, which ends at the same number with the clone as the holder.
    std::int32_t held = pictures->entries[a].refCount;
    v3dModelData* clone = data->CloneModelData();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->File(), nullptr);
    EXPECT_EQ(clone->textureCount_, 2);
    EXPECT_EQ(clone->textures_[0], a);
    EXPECT_EQ(clone->textures_[1], data->textures_[1]);
    EXPECT_EQ(pictures->entries[a].refCount, held + 1);
    EXPECT_EQ(clone->bound_, data->bound_);
    EXPECT_EQ(clone->registryGeneration_, data->registryGeneration_);
    EXPECT_EQ(clone->materialCount_, 2);
    EXPECT_EQ(clone->texturesLoaded_, data->texturesLoaded_);
    vlibObjMan().ReleaseShared(data);
    EXPECT_EQ(pictures->entries[a].refCount, held) << "the clone still holds the texture";
    vlibObjectRelease(clone);
  });
}

TEST_F(ModelTest, ModelPassesMaterialTextureToItsData) {
  Run([] {
    auto* model = new v3dModel("disc0:/layers.qmx");
    ASSERT_NE(model->Data(), nullptr);
    const qmxModelFile* file = model->Data()->File();
    const int t = TwoLayerGroup(file);
    model->SetMaterialTexture("disc0:/b.tm2", 7, 0);
    // Layer 1 of the two-layer group is the only layer naming b, so 7 must appear there and not in
    // layer 0.
    EXPECT_EQ(LayerWord(file, t, 1, 28), 7u);
    EXPECT_NE(LayerWord(file, t, 0, 28), 7u);
    vlibObjectRelease(model);
    auto* empty = new v3dModel();
    empty->SetMaterialTexture("disc0:/b.tm2", 7, 0);  // no model data: nothing to change
    vlibObjectRelease(empty);
  });
}

// The registry names a picture by its file's stem, while a model may name its textures by path
// and extension: its layers still bind to the pictures it loaded.
TEST_F(ModelTest, TexturesNamedByPathBindToTheirPictures) {
  Run([] {
    auto* data = vlibObjMan().FindOrLoadModelData("disc0:/layers.qmx");
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->GetLoadStatus(), 0);
    const qmxModelFile* file = data->File();
    const int t = TwoLayerGroup(file), o = 1 - t;
    vlibTextureRegistry* registry = vlibTextureRegistryGet();
    const std::int32_t a = data->textures_[0], b = data->textures_[1];
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_STREQ(registry->GetName(a), "a");
    data->BindTextures();
    EXPECT_EQ(data->bound_, 1);
    EXPECT_EQ(static_cast<std::int32_t>(LayerWord(file, t, 0, 28)), a);
    EXPECT_EQ(static_cast<std::int32_t>(LayerWord(file, t, 1, 28)), b);
    EXPECT_EQ(static_cast<std::int32_t>(LayerWord(file, o, 0, 28)), a);
    // The generation is the registry's change number. If it stays equal over a second
    // BindTextures, that call found the model bound and left the registry alone.
    const std::int32_t generation = registry->generation;
    data->BindTextures();
    EXPECT_EQ(registry->generation, generation) << "a bound model rebuilds nothing";
    vlibObjMan().ReleaseShared(data);
  });
}

// The text of a line's cells row by row, rows ending in '|'; empty cells as spaces.
static std::string LineText(const vlibTextLine* line) {
  std::string text;
  for (int r = 0; r < line->rows; ++r) {
    for (int c = 0; c < line->columns; ++c) {
      // The character codes are 16 bits wide and are cut to char here, which fits the plain ASCII
      // that the debug print writes.
      std::uint16_t code = line->cells[r * line->columns + c].code;
      text += code != 0 ? static_cast<char>(code) : ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // The bar also stops the trimming of the next row at this one, so an empty row shows as a lone
    // bar: rows "ab", "" and "c" give "ab||c|".
    text += '|';
  }
  return text;
}

TEST_F(ModelTest, DebugPrintLayersPrintsOneLinePerGroupAndResets) {
  Run([] {
    auto* data = vlibObjMan().FindOrLoadModelData("disc0:/layers.qmx");
    ASSERT_NE(data, nullptr);
    v3dText* text = vlibTextGetDefault();
    ASSERT_NE(text, nullptr);
    text->ClearDebug();
    // Fills the cached state that the print shows: alpha 1.0, then blend 17, flags 4 and alpha cut
    // 1, in that order in each row. Two groups fill two of the debug line's three rows, hence the
    // empty last one.
    data->ApplyLayerState(17, 4, 1);
    data->DebugPrintLayers();
    EXPECT_EQ(LineText(&text->lines_[v3dText::kDebugLine]),
              "1.000000 17 4 1|1.000000 17 4 1||");
    // Printing sets the cached blend and flags to -1, so the next ApplyLayerState cannot be
    // skipped as a repeat of the same state.
    EXPECT_EQ(data->cacheBlend_, -1);
    EXPECT_EQ(data->cacheFlags_, -1);
    EXPECT_EQ(data->cacheAlphaCut_, 1);
    EXPECT_EQ(data->cacheAlpha_, 1.0f);
    // The layers themselves still carry state 17, 4, 1. Applying it again refreshes the cache but
    // changes no layer, so no group is marked for compiling.
    const std::uint16_t counter = GroupCounter(data->File(), 0);
    data->ApplyLayerState(17, 4, 1);
    EXPECT_EQ(data->cacheBlend_, 17) << "the next state is applied afresh";
    EXPECT_EQ(GroupCounter(data->File(), 0), counter) << "to layers that already carry it";
    text->ClearDebug();
    vlibObjMan().ReleaseShared(data);
  });
}

namespace {

// One material group whose layers name the given textures.
Bytes ModelWithTextures(const std::vector<std::string>& textures) {
  qmxtool::Model model;
  qmxtool::Material material;
  material.name = "m";
  // One layer per name, in the order given, so texture i of the loaded model is the i-th name when
  // the names all differ.
  material.layers.resize(textures.size());
  for (std::size_t i = 0; i < textures.size(); ++i) material.layers[i].texture = textures[i];
  int group = model.AddMaterial(material);
  int root = model.AddNode("root", -1, qmxtool::Translation(0, 0, 0));
  model.Attach(root, model.AddBox("box", {1, 1, 1}, group));
  return model.Write();
}

}  // namespace

// A texture whose picture is missing from the disc does not hold the model's load for ever.
TEST_F(ModelTest, MissingTexturePictureDoesNotHoldTheLoad) {
  Write("missing.qmx", ModelWithTextures({"disc0:/a.tm2", "disc0:/gone.tm2"}));
  Run([] {
    auto* data = vlibObjMan().FindOrLoadModelData("disc0:/missing.qmx");
    ASSERT_NE(data, nullptr);
    // The load counts as finished although one picture never came. Only the registry's ready flag
    // tells the two textures apart.
    EXPECT_EQ(data->GetLoadStatus(), 0);
    EXPECT_EQ(vlibTextureRegistryGet()->IsReady(data->textures_[0]), 1);
    EXPECT_EQ(vlibTextureRegistryGet()->IsReady(data->textures_[1]), 0);
    vlibObjMan().ReleaseShared(data);
  });
}

// A file that is not a model, or is missing, gives no model data and leaves nothing behind.
TEST_F(ModelTest, BadOrMissingFileGivesNoModelData) {
  const Bytes model = ModelFile();
  Bytes notModel = model;
  // Seven bytes replace the signature and the rest stays a valid model, so nothing but the
  // signature can be the reason for refusing it. The short file is the opposite case, a right
  // signature with no data behind it.
  std::memcpy(notModel.data(), "QMX_BAD", 7);
  Write("bad.qmx", notModel);
  Write("short.qmx", Bytes(model.begin(), model.begin() + 8));  // "QMX_BIN" and nothing more
  Run([] {
    EXPECT_EQ(vlibObjMan().FindOrLoadModelData("disc0:/bad.qmx"), nullptr);
    EXPECT_EQ(vlibObjMan().FindOrLoadModelData("disc0:/short.qmx"), nullptr);
    EXPECT_EQ(vlibObjMan().FindOrLoadModelData("disc0:/none.qmx"), nullptr);
    // The same failure on an object the test owns: Load returns 0, and the object stays usable,
    // with no nodes and every lookup answering -1.
    auto* data = new v3dModelData();
    EXPECT_EQ(data->Load("disc0:/bad.qmx"), 0);
    EXPECT_EQ(data->GetLoadStatus(), 1);
    EXPECT_EQ(data->GetNodeCount(), 0);
    EXPECT_EQ(data->FindNode("root"), -1);
    vlibObjectRelease(data);
  });
}

// Up to eight texture indices live in the object; a ninth texture takes an array of its own.
TEST_F(ModelTest, NineTexturesTakeAnIndexArray) {
  std::vector<std::string> names;
  for (int i = 0; i < 9; ++i) {
    std::string stem = "t" + std::to_string(i);
    Write((stem + ".tm2").c_str(), PictureFile());
    names.push_back("disc0:/" + stem + ".tm2");
  }
  // The inner braces build a vector from the first eight names, so the two files lie on either
  // side of the limit.
  Write("eight.qmx", ModelWithTextures({names.begin(), names.begin() + 8}));
  Write("nine.qmx", ModelWithTextures(names));
  Run([] {
    for (int n : {8, 9}) {
      auto* data = vlibObjMan().FindOrLoadModelData(n == 8 ? "disc0:/eight.qmx" : "disc0:/nine.qmx");
      ASSERT_NE(data, nullptr);
      ASSERT_EQ(data->textureCount_, n);
      // textures_ points at the object's own slots for eight textures and elsewhere for nine. Code
      // that reads indices through textures_ works in both cases, while code that reads
      // textureSlots_ directly does not.
      EXPECT_EQ(data->textures_ == data->textureSlots_, n == 8) << n << " textures";
      for (int i = 0; i < n; ++i) {
        EXPECT_STREQ(vlibTextureRegistryGet()->GetName(data->textures_[i]),
                     ("t" + std::to_string(i)).c_str());
      }
      vlibObjMan().ReleaseShared(data);
    }
  });
}

namespace {

// A package frame with one render list seen by a camera 30 units in front of the origin, for
// draws outside a world.
struct PackageFrame {
  v3dCamera* camera = new v3dCamera();
  qmxRenderList* list = nullptr;
  PackageFrame() {
    const qmxVector eye = {0, 0, -30, 1}, target = {0, 0, 0, 1}, up = {0, 1, 0, 0};
    camera->LookAt(&eye, &target, &up);
    // Apply works out the camera's view, so it has to run before the list takes its view
    // parameters and matrix below.
    camera->Apply();
    vlibQmxGetContext();
    vlibQmxBeginFrame();
    list = vlibQmxNewRenderList(8.0f);
    // The camera's parameters are passed as a package type by a cast, so the two structures must
    // keep the same layout; the compiler will not notice if one changes.
    qmxRenderListSetView(list, vlibQmxSetupView(reinterpret_cast<const qmxCameraParams*>(
                                                    &camera->viewParams_),
                                                camera->GetViewMatrix()));
    // Draw takes no list argument, so the list has to be made current before the first draw in the
    // frame.
    vlibQmxSetRenderList(list);
  }
  ~PackageFrame() {
    // The frame is ended before the camera goes, so the camera whose view the list was given
    // outlives every use of that list.
    vlibQmxEndFrame();
    vlibObjectRelease(camera);
  }
};

std::vector<std::uint32_t> NodeStateReferences(const qmxModelFile* file) {
  std::vector<std::uint32_t> refs;
  const qmxChunkModel* root = qmxModel::Root(file);
  for (std::uint32_t i = 0; i < root->NodesCount(); ++i) {
    const qmxChunk* node = root->Nodes(i);
    // The draw state is referenced by the payload of a node's first slot. Nodes without slots are
    // recorded as 0, so entry i still belongs to node i.
    refs.push_back(node->Count() > 0 ? node->Slot(0)->payload : 0);
  }
  return refs;
}

}  // namespace

// Draw type 6 draws a depth pass before the visible one; a translucent draw borrows the nodes'
// draw-state references and gives them back.
TEST_F(ModelTest, DrawPassesAndTranslucentNodeState) {
  Run([] {
    auto* data = vlibObjMan().FindOrLoadModelData("disc0:/m.qmx");
    ASSERT_NE(data, nullptr);
    qmxMatrix identity;
    qmxMatrixIdentity(&identity);
    // Taken before any draw, so the comparison at the end covers all the passes.
    const std::vector<std::uint32_t> refs = NodeStateReferences(data->File());
    std::uint32_t used[2];
    int index = 0;
    for (int drawType : {1, 6}) {
      // Each draw type gets a frame of its own, ended by the destructor at the end of the loop
      // pass, so one measurement does not run into the other.
      PackageFrame frame;
      // A first draw compiles the materials of the state, so that only submissions are measured.
      data->Draw(drawType, 0, 0, &identity, nullptr, 1.0f);
      std::uint32_t before = vlibQmxFreeBytes();
      data->Draw(drawType, 0, 0, &identity, nullptr, 1.0f);
      // Free bytes shrink as a draw submits its data, so the difference is what this one draw
      // used.
      used[index++] = before - vlibQmxFreeBytes();
    }
    EXPECT_GT(used[0], 0u);
    // The depth pass also compiles its own material state each time.
    EXPECT_GE(used[1], 2 * used[0]) << "draw type 6 submits the model twice";
    // The cache keeps the state applied last. Finding the blended state here shows that the
    // visible pass came after the depth pass.
    EXPECT_EQ(data->cacheBlend_, 17) << "the visible pass of draw type 6 is blended";
    EXPECT_EQ(data->cacheFlags_, 0) << "and writes colour and alpha";
    {
      // The extra block ends the frame before the node references are compared. The alpha of 0.5
      // is what makes this draw translucent.
      PackageFrame frame;
      data->Draw(2, 0, 0, &identity, nullptr, 0.5f);
      EXPECT_FLOAT_EQ(data->cacheAlpha_, 0.5f);
    }
    EXPECT_EQ(NodeStateReferences(data->File()), refs) << "node draw states given back";
    // Draw itself records the current frame. The graveyard rule depends on that number, so a draw
    // path that left it out would let data be deleted too early.
    EXPECT_EQ(data->lastDrawn_, static_cast<std::uint32_t>(vlibGetFrameCount()));
    vlibObjMan().ReleaseShared(data);
  });
}
