// The recording host and the game fixture of the block tests.
#include "games/block/tests/block_fixture.h"

#include "games/framework/app/fwmodule.h"

// The framework's sound tables are not used: the game reaches sounds through the host.
const FwModule fwModuleRecord{};

// Takes the next scripted answer and reduces it modulo n, so a script value of n or more wraps: 7
// for n = 5 gives 2. A call with n of 0 or less still uses up an answer.
int RecordingHost::Rand(int n) {
  if (rand.empty()) return 0;
  const int r = rand.front();
  rand.pop_front();
  return n > 0 ? r % n : 0;
}

// A missing id gets handle 0, which stands for no model. Handles count up from 1 and are not
// reused, so a removed model's handle cannot hit a newer one.
int RecordingHost::AddModel(int id) {
  for (int m : missing)
    if (m == id) return 0;
  const int handle = next_++;
  models[handle] = RecordedModel{id};
  return handle;
}

void RecordingHost::Place(int model, float x, float y, float z, float yaw) {
  auto it = models.find(model);
  if (model == 0) return;
  // On failure ASSERT_NE leaves the function, so the end iterator is not dereferenced below.
  ASSERT_NE(it, models.end()) << "placing a removed model";
  it->second.x = x, it->second.y = y, it->second.z = z, it->second.yaw = yaw;
}

// Unlike Place, an unknown handle is ignored without a failure.
void RecordingHost::Alpha(int model, float alpha) {
  auto it = models.find(model);
  if (it != models.end()) it->second.alpha = alpha;
}

void RecordingHost::Motion(int model, int motion, int how) {
  if (model != 0) motions.push_back({model, motion, how});
}

void RecordingHost::Pause(int model, bool paused) {
  auto it = models.find(model);
  if (it != models.end()) it->second.paused = paused;
}

void RecordingHost::Camera(const float e[3], float x, float y) {
  for (int i = 0; i < 3; ++i) eye[i] = e[i];
  rx = x, ry = y;
}

// Counts live models, since RemoveModel erases them from the map.
int RecordingHost::CountOf(int id) const {
  int n = 0;
  for (const auto& [handle, m] : models) n += m.id == id;
  return n;
}

// Take from as se.size() before the action under test.
bool RecordingHost::SeSince(std::size_t from, int index) const {
  for (std::size_t k = from; k < se.size(); ++k)
    if (se[k] == index) return true;
  return false;
}

// The game has to go first: its destructor must clear kdGame and remove its models before the two
// checks can hold.
void BlockTest::TearDown() {
  game.reset();
  EXPECT_EQ(kdGame, nullptr);
  EXPECT_TRUE(host.models.empty()) << host.models.size() << " models left in the world";
}

// The mode argument overrides settings.mode.
TKdGame& BlockTest::Start(int mode, KdSettings settings) {
  settings.mode = mode;
  game = std::make_unique<TKdGame>(host, settings);
  game->SetupStage(1);
  return *game;
}

// Starts normally, then empties the field and sets the state directly, so a test need not step
// through the opening. The loop variable is a reference, so the game's own slots become null.
TKdGame& BlockTest::Playing(int mode, KdSettings settings) {
  Start(mode, settings);
  for (TBlock*& b : game->blocks) delete b, b = nullptr;
  game->state = KD_PLAY;
  return *game;
}

// Steps before it looks, so a state that already holds costs at least one frame. A press set
// beforehand lasts for the first frame, while held buttons stay down.
int BlockTest::StepUntil(int state, int limit) {
  for (int n = 1; n <= limit; ++n) {
    game->Step();
    host.pressed = 0;
    if (game->state == state) return n;
  }
  ADD_FAILURE() << "state " << state << " not reached; still " << game->state;
  return -1;
}

void BlockTest::Frames(int n) {
  for (int k = 0; k < n; ++k) {
    game->Step();
    host.pressed = 0;
  }
}

// Clears held as well after its single frame, unlike Frames.
void BlockTest::Press(std::uint32_t pressed, std::uint32_t held) {
  host.pressed = pressed;
  host.held = held;
  game->Step();
  host.pressed = 0;
  host.held = 0;
}

// Finds the new block by its place, so it returns null when none stands there. The game still owns
// the block.
TBlock* BlockTest::Block(int kind, int column, int row, int level) {
  game->AddBlock(kind, column, row, level, 0);
  for (TBlock* b : game->blocks)
    if (b != nullptr && b->column == column && b->row == row && b->level == level) return b;
  return nullptr;
}
