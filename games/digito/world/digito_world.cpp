// The run's 3D side: models loaded once per game and copied per panel and mark, placed each frame
// at the named nodes of the layout models, which themselves ride the board's turning frame.
#include "games/digito/world/digito_world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibfile.h"
#include "engine/system/vlibmath.h"
#include "games/digito/world/digito_layout.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/sound/se.h"

using vlib::graphics::v3dLight;
using vlib::graphics::v3dModel;
using vlib::graphics::v3dMotionControl;

namespace {

constexpr const char* kRoot = "disc0:/PSP_GAME/USRDIR/digito/datasrc/";
constexpr float kPi = 3.14159265f;
// The cursor is given its own priority value, and Copy gives the scene value to each clone again.
constexpr int kPriorityCursor = 9, kPriorityScene = 7;
constexpr int kIntroFrames = 45;      // frames of the camera's move into the play view
constexpr int kTurnBackFrame = 35;    // frame of the board change the layout turns back
constexpr int kMissShowFrames = 5;    // frames a life marker takes to appear
constexpr int kCrackFrames = 10;      // frames a cracking life marker stands, the last five fading

// Copies element for element, row r and column c to m[r * 4 + c], so the translation lands in
// m[12] to m[14], where PlacePanel adds its drift.
vlibMatrix FromQmx(const qmxMatrix& q) {
  vlibMatrix m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r * 4 + c] = q.m[r][c];
  return m;
}

// A node's world matrix in a model, turned by a half turn about x when asked.
vlibMatrix NodeMatrix(const v3dModel* model, int node, bool turn) {
  qmxMatrix q;
  model->GetBoneWorldMatrix(node, &q);
  vlibMatrix m = FromQmx(q);
  if (turn) vlibMatRotateX(&m, kPi);
  return m;
}

// Gives null for a null model and for a model with no motions, so Motion and PauseMotions can take
// copies whose template failed to load.
v3dMotionControl* Control(v3dModel* model) {
  v3dMotionControl* control = model != nullptr ? model->Control() : nullptr;
  return control != nullptr && control->GetMotionCount() > 0 ? control : nullptr;
}
// Plays a motion once from its start, or holds its first (0) or last (1) pose.
enum { kOnce, kLoop, kHoldFirst, kHoldLast };
// A motion number past the loaded count is ignored. The two hold modes play a section whose start
// and end are the same time, 0 or the motion's length, so the pose stands still.
void Motion(v3dModel* model, int motion, int how) {
  v3dMotionControl* control = Control(model);
  if (control == nullptr || motion >= control->GetMotionCount()) return;
  const float length = control->GetMotionLength(motion);
  switch (how) {
    case kOnce: control->Play(motion, 0, 0); break;
    case kLoop: control->Play(motion, 1, 0); break;
    case kHoldFirst: control->PlaySection(motion, 0, 0, 0, 1); break;
    default: control->PlaySection(motion, 0, length, length, 1); break;
  }
}

// How opaque a panel is in its animation state.
float PanelAlpha(const DigitoPanel& p) {
  // The result can fall below zero once the counter passes the end of a fade: a vanishing panel
  // gives 0.8 at 10, 0 at 14 and -0.2 at 15. FollowPanel clamps it before use.
  const float c = float(p.counter);
  switch (p.anim) {
    case kAnimAppear: return c < 5 ? c / 5 : 1;
    // The operator column fades in over 30 frames and other grids over 5, so counter 3 gives 0.1
    // in the column and 0.6 elsewhere.
    case kAnimFadeIn: return std::fmin(1.0f, c / (p.grid == kGridOps ? 30.0f : 5.0f));
    case kAnimMoving: return 1 - c / kMoveFrames;
    case kAnimVanish: return c < 10 ? 1 : (14 - c) / 5;
    case kAnimFlyMiss: return c < 10 ? 1 : (20 - c) / 10;
    case kAnimFlyEnd: return c < 20 ? 1 : (40 - c) / 20;
    default: return 1;
  }
}

// Both lights share the preset and the direction and differ only in the grey level of the
// directional colour, which is what makes a dimmed face darker.
void SetLight(v3dLight* light, float level) {
  light->Init();
  const float preset[4] = {0.1f, 0.1f, 0.1f, 1};
  light->SetPreset(preset);
  const float direction[4] = {-4, -20, 3.6f, 1}, colour[4] = {level, level, level, 1};
  light->AddDirectionalLight(direction, colour);
}

}  // namespace

DigitoWorld::DigitoWorld() {
  static const char* const kCursor[] = {"dg_cursor01"};
  // A name's place in its list is the motion number used later. Panel frame: 0 vanishes and also
  // supplies the flat and lifted poses, 1 appears. Turning frame: 0 turns away, 1 back. Life
  // marker: 0 cracks, 1 appears. Reordering a list swaps those effects.
  static const char* const kFrame[] = {"dg_panel01_m1", "dg_panel01_m2"};
  static const char* const kTurn[] = {"dg_board01_m1", "dg_board01_m2"};
  static const char* const kAnswer[2][1] = {{"dg_ans01"}, {"dg_ans02"}};
  static const char* const kLife[] = {"dg_miss01_01", "dg_miss01_02"};
  // The order must match kNodesBoard to kNodesMiss, because PlaceMatrix indexes nodes_ with those
  // numbers.
  static const char* const kNodes[4] = {"dg_null_p1", "dg_null_p2", "dg_null_p3", "dg_null_miss"};
  normal_ = new v3dLight(0), dimmed_ = new v3dLight(0);
  SetLight(normal_, 0.9f), SetLight(dimmed_, 0.5f);
  cursor_ = Load("cursor/", "dg_cursor01", kCursor, 1);
  // Each group of loads ends with a world step, so loading is spread over four steps. The models
  // join the world only after the last one.
  stepWorldFrame();
  panelFrame_ = Load("panel/", "dg_panel01_m1", kFrame, 2);
  // The panel kind is the file number in two digits, so kind 3 loads dg_panel01_03. Faces have no
  // motions; their movement comes from the frame they sit on.
  for (int kind = 0; kind < kPanelKinds; ++kind) {
    char name[16];
    std::snprintf(name, sizeof name, "dg_panel01_%02d", kind);
    faces_[kind] = Load("panel/", name, nullptr, 0);
  }
  stepWorldFrame();
  turn_ = Load("board/", "dg_board01_m1", kTurn, 2);
  board_ = Load("board/", "dg_board01", nullptr, 0);
  for (int n = 0; n < 4; ++n) nodes_[n] = Load("board/", kNodes[n], nullptr, 0);
  stepWorldFrame();
  for (int t = 0; t < 2; ++t) answer_[t] = Load("ans/", kAnswer[t][0], kAnswer[t], 1);
  life_ = Load("miss/", "dg_miss01_01", kLife, 2);
  stepWorldFrame();
  for (Model* m : {turn_, board_, nodes_[0], nodes_[1], nodes_[2], nodes_[3]})
    if (m != nullptr) fwWorld->AddFrame(m);
  if (board_ != nullptr) board_->SetLight(normal_);
  if (cursor_ != nullptr) {
    cursor_->SetPriority(kPriorityCursor);
    cursor_->SetLight(normal_);
    // FollowCursor writes the opacity only when the shown state changes, so this start value has
    // to agree with the initial cursorShown_.
    setFrameAlpha(cursor_, 0);
    fwWorld->AddFrame(cursor_);
  }
  fwWorld->SetViewport(0, 0, 480, 272);
  CameraIntro(0);
}

DigitoWorld::~DigitoWorld() {
  // The copies go before the templates, whose data they share.
  for (PanelModels& p : panels_) Drop(p.frame), Drop(p.face);
  Drop(mark_.model);
  for (Mark& m : lives_) Drop(m.model);
  // Only these seven loaded models were added to the world. The panel frame, faces, answer marks
  // and life marker serve as templates, and just their copies are ever in it.
  for (Model* m : {cursor_, turn_, board_, nodes_[0], nodes_[1], nodes_[2], nodes_[3]})
    if (m != nullptr) fwWorld->RemoveFrame(m);
  Model** loaded[] = {&cursor_, &panelFrame_, &board_, &turn_, &nodes_[0], &nodes_[1], &nodes_[2], &nodes_[3],
                      &answer_[0], &answer_[1], &life_};
  for (Model** m : loaded)
    if (*m != nullptr) vlibObjectRelease(*m), *m = nullptr;
  for (Model*& face : faces_)
    if (face != nullptr) vlibObjectRelease(face), face = nullptr;
  vlibObjectRelease(normal_), vlibObjectRelease(dimmed_);
}

v3dModel* DigitoWorld::Load(const char* dir, const char* name, const char* const* motions, int motionCount) {
  // The model and motion names below are relative to this folder, so it has to be set before
  // either is opened.
  vlibSetDataDir((std::string(kRoot) + dir).c_str());
  auto* model = new v3dModel((std::string(name) + ".qms.psp.qmr").c_str());
  // A model without content becomes a null pointer. The code that uses the loaded models tests for
  // null, so play goes on with that part not drawn.
  if (model->HasContent() == 0) {
    fwLog("digito: no model %s%s\n", dir, name);
    vlibObjectRelease(model);
    return nullptr;
  }
  model->SetPriority(kPriorityScene);
  for (int m = 0; m < motionCount; ++m) model->LoadMotion((std::string(motions[m]) + ".qms.qmm").c_str(), m);
  return model;
}

// A copy sharing the template's data with a motion control of its own, in the world.
v3dModel* DigitoWorld::Copy(Model* source) {
  // A missing template yields a null copy. The caller owns a non-null result and must hand it to
  // Drop, which takes it out of the world and releases it.
  if (source == nullptr) return nullptr;
  v3dModel* copy = source->Clone();
  copy->SetPriority(kPriorityScene);
  copy->SetLight(normal_);
  fwWorld->AddFrame(copy);
  return copy;
}

// The frame leaves the world before its reference is released, so the world does not keep a
// pointer to a released model. The caller's pointer is cleared, which makes a second Drop do
// nothing.
void DigitoWorld::Drop(Model*& model) {
  if (model == nullptr) return;
  fwWorld->RemoveFrame(model);
  vlibObjectRelease(model);
  model = nullptr;
}

// Blends eye and angle linearly, with t 0 giving preset 0 and t 1 preset 1. At t 1/3 the eye's z
// is -40 + 22.8 / 3 = -32.4. The value is not clamped here; Follow keeps it within 1.
void DigitoWorld::CameraIntro(float t) {
  const digito::CameraPreset& a = digito::kCameraPresets[0];
  const digito::CameraPreset& b = digito::kCameraPresets[1];
  vlibMatrix turn{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  vlibMatRotateX(&turn, a.angle + (b.angle - a.angle) * t);
  const qmxVector eye{a.eye[0] + (b.eye[0] - a.eye[0]) * t, a.eye[1] + (b.eye[1] - a.eye[1]) * t,
                      a.eye[2] + (b.eye[2] - a.eye[2]) * t, 1};
  // The third row of the turned identity is the axis (0, 0, 1) after the turn, which is the view
  // direction the presets describe.
  const qmxVector direction{turn.m[8], turn.m[9], turn.m[10], 0}, up{0, 1, 0, 0};
  vlib::graphics::v3dCamera* camera = fwWorld->GetCamera();
  camera->SetFieldOfView(digito::kFieldOfView);
  camera->SetClipRange(digito::kNearClip, digito::kFarClip);
  camera->SetEyeDirection(&eye, &direction, &up);
}

// PlacePanel passes a panel's grid straight to PlaceMatrix as the node model index, so the two
// enums must keep equal values.
static_assert(int(kGridBoard) == int(digito::kNodesBoard) && int(kGridOps) == int(digito::kNodesOps) &&
                  int(kGridExpr) == int(digito::kNodesExpr),
              "a grid's number names its node model");

// Returns false and leaves out untouched when the layout model or the node is missing. Callers
// then skip SetMatrix, and the model stays where it was.
bool DigitoWorld::PlaceMatrix(int nodes, int position, bool second, float out[16]) const {
  const v3dModel* model = nodes_[nodes];
  char name[digito::kNodeNameBytes];
  // Operator entry 3, for example, is column 1 of row 1 and gives "null_p202b".
  digito::placeNodeName(nodes, position, second, name);
  const int node = model != nullptr ? model->FindNode(name) : -1;
  if (node < 0) return false;
  std::memcpy(out, NodeMatrix(model, node, true).m, sizeof(float) * 16);
  return true;
}

void DigitoWorld::Follow(const TDigitoGame& g) {
  // Call once per game frame, since the board and mark counters advance here. The order matters:
  // the pause state is read by the marks, the board moves the nodes the panels stand on, and the
  // cursor reads the panel frames just placed. Intro frame 15 gives t = 15 / 45.
  if (g.state == 3) CameraIntro(float(std::min(g.stateFrames, kIntroFrames)) / kIntroFrames);
  else if (g.state == 1 || g.state == 4) CameraIntro(0);
  else CameraIntro(1);
  PauseMotions(g.menuOpen && g.menu.kind == 0);
  FollowBoard(g);
  for (int i = 0; i < kPanelSlots; ++i) FollowPanel(g, i);
  FollowCursor(g);
  FollowMarks(g);
}

// The layout rides node "null_board" of the turning frame, which turns away as the board change
// starts and back at its frame 35.
void DigitoWorld::FollowBoard(const TDigitoGame& g) {
  if (turn_ == nullptr) return;
  // Counts calls spent in state 9 and returns to 0 in any other state, so the comparisons with 1
  // and 35 each start their motion once per board change.
  boardFrames_ = g.state == 9 ? boardFrames_ + 1 : 0;
  if (boardFrames_ == 1) Motion(turn_, 0, kOnce);
  if (boardFrames_ == kTurnBackFrame) Motion(turn_, 1, kOnce);
  const int node = turn_->FindNode("null_board");
  if (node < 0) return;
  // Read anew each frame because the running motion moves the node. The board and all four node
  // models take the same matrix, so places looked up afterwards turn with the board.
  const vlibMatrix m = NodeMatrix(turn_, node, true);
  for (Model* model : {board_, nodes_[0], nodes_[1], nodes_[2], nodes_[3]})
    if (model != nullptr) model->SetMatrix(m);
}

void DigitoWorld::FollowPanel(const TDigitoGame& g, int index) {
  const DigitoPanel& p = g.panels[index];
  PanelModels& m = panels_[index];
  // A slot reused for another kind gets a new pair of models. Resetting the record also forgets
  // the old animation, selection and dimming, and the kind is range-checked before it indexes
  // faces_.
  if (!p.used || p.anim == kAnimDone || p.kind != m.kind) {
    Drop(m.frame), Drop(m.face);
    m = PanelModels{};
    if (!p.used || p.anim == kAnimDone || p.kind < 0 || p.kind >= kPanelKinds) return;
    m.kind = p.kind;
    m.frame = Copy(panelFrame_);
    m.face = Copy(faces_[p.kind]);
  }
  if (p.anim != m.anim) {
    if (p.anim == kAnimAppear) Motion(m.frame, 1, kOnce);
    if (p.anim == kAnimVanish) Motion(m.frame, 0, kOnce);
    m.anim = p.anim;
    // Forces the resting or lifted pose to be applied again after an animation change. During
    // appear and vanish the check below holds off, so it does not cut their motion short.
    m.selected = -1;
  }
  // The selected look lifts board and operator panels; the others lie flat.
  if (p.selected != m.selected && p.anim != kAnimAppear && p.anim != kAnimVanish) {
    const bool lifted = p.selected && p.kind != kBlank && p.grid != kGridExpr;
    // A panel that starts moving without being lifted keeps its present pose instead of being set
    // flat.
    if (p.anim != kAnimMoving || lifted) Motion(m.frame, 0, lifted ? kHoldLast : kHoldFirst);
    m.selected = p.selected;
  }
  // Parentheses in use show dimmed in the operator column.
  const int paren = g.ParenState();
  // An unlit panel is dimmed in any grid. In the operator column, state 2 dims every panel and
  // state 1 only the kOpen one.
  const int dimmed = !p.lit || (p.grid == kGridOps && (paren == 2 || (paren == 1 && p.kind == kOpen)));
  if (dimmed != m.dimmed && m.face != nullptr) m.face->SetLight(dimmed ? dimmed_ : normal_), m.dimmed = dimmed;
  const float alpha = std::fmax(0.0f, PanelAlpha(p));
  if (m.frame != nullptr) setFrameAlpha(m.frame, alpha);
  if (m.face != nullptr) setFrameAlpha(m.face, alpha);
  PlacePanel(p, index);
}

// The frame at its place's node, half turned (drifting when it flies away); the face on the
// frame's "null_panel1", unturned back unless the panel is turned.
void DigitoWorld::PlacePanel(const DigitoPanel& p, int index) {
  PanelModels& m = panels_[index];
  vlibMatrix place;
  // Only an equals panel in the expression uses the second row.
  if (m.frame == nullptr || !PlaceMatrix(p.grid, p.position, p.grid == kGridExpr && p.kind == kEquals, place.m)) return;
  if (p.anim == kAnimFlyMiss || p.anim == kAnimFlyEnd) {
    // The place is rebuilt from the node each frame, so the drift is velocity times counter and
    // does not accumulate: -0.8 on y at counter 5 moves the panel by -4.
    for (int k = 0; k < 3; ++k) place.m[12 + k] += p.flyVelocity[k] * float(p.counter);
  }
  // The frame must be placed first, because the face's matrix is read from a node of the frame and
  // so picks up its position and lift.
  m.frame->SetMatrix(place);
  const int node = m.frame->FindNode("null_panel1");
  if (m.face != nullptr && node >= 0) m.face->SetMatrix(NodeMatrix(m.frame, node, !p.turned));
}

// The cursor follows the panel standing at its place (so it rides the panel's lift), otherwise the
// place's node.
void DigitoWorld::FollowCursor(const TDigitoGame& g) {
  if (cursor_ == nullptr) return;
  const bool shown = g.cursorShown != 0;
  // Acts only on a change; otherwise the looping motion would restart every frame.
  if (shown != cursorShown_) {
    setFrameAlpha(cursor_, shown ? 1.0f : 0.0f);
    Motion(cursor_, 0, shown ? kLoop : kHoldFirst);
    cursorShown_ = shown;
  }
  if (!shown) return;
  const bool board = g.cursorGrid == kGridBoard;
  // Row-major index into the grid: operator row 1, column 0 is entry 2.
  const int position = board ? g.boardRow * kBoardColumns + g.boardColumn : g.opRow * 2 + g.opColumn;
  const int panel = board ? g.board[position] : g.ops[position];
  // An index outside the panel slots, or a panel with no frame, counts as an empty place and leads
  // to the node lookup below.
  const Model* frame = panel >= 0 && panel < kPanelSlots ? panels_[panel].frame : nullptr;
  const int node = frame != nullptr ? frame->FindNode("null_panel1") : -1;
  vlibMatrix m;
  if (node >= 0) m = NodeMatrix(frame, node, true);
  else if (!PlaceMatrix(board ? kGridBoard : kGridOps, position, false, m.m)) return;
  cursor_->SetMatrix(m);
}

void DigitoWorld::AnswerMark(int type, int slot) {
  // One answer mark exists at a time, so a new one replaces a mark still standing. The low bit of
  // type picks the model, which keeps the index at 0 or 1.
  Drop(mark_.model);
  mark_ = Mark{Copy(answer_[type & 1]), 0, 0, slot};
  Motion(mark_.model, 0, kOnce);
}

// The answer mark stands 15 frames on its slot's second row; the life markers appear with the
// deal and the one whose index equals the lives left cracks and goes.
void DigitoWorld::FollowMarks(const TDigitoGame& g) {
  if (mark_.model != nullptr) {
    vlibMatrix m;
    if (PlaceMatrix(kGridExpr, mark_.slot, true, m.m)) mark_.model->SetMatrix(m);
    // The counter rises before the test, so with a limit of 15 the mark survives its 15th call and
    // goes on the 16th. While paused it is still placed but not counted.
    if (!paused_ && ++mark_.counter > kMarkFrames) Drop(mark_.model);
  }
  // Outside CHALLENGE the count is 0, so no markers appear and those still standing crack.
  const int lives = g.mode == kChallenge ? g.lives : 0;
  for (int i = 0; i < 5; ++i) {
    Mark& mark = lives_[i];
    if (mark.model == nullptr && i < lives && g.state != 2) {
      mark = Mark{Copy(life_), 0, 0, 0};
      Motion(mark.model, 1, kOnce);
    } else if (mark.model != nullptr && mark.state == 0 && i >= lives) {
      // The counter restarts to time the crack. State 1 keeps this branch from running again until
      // the model is dropped and the slot can be filled anew.
      mark.state = 1, mark.counter = 0;
      Motion(mark.model, 0, kOnce);
    }
    if (mark.model == nullptr) continue;
    if (!paused_) ++mark.counter;
    // Appearing gives 0.2 at counter 1 and 1 at 5. Cracking stays at 1 up to 5, then falls from
    // 0.8 at 6 to 0.2 at 9, and the marker is dropped at 10.
    const float alpha = mark.state == 0 ? std::fmin(1.0f, float(mark.counter) / kMissShowFrames)
                                        : std::fmin(1.0f, float(kCrackFrames - mark.counter) / 5);
    if (mark.state == 1 && mark.counter >= kCrackFrames) {
      Drop(mark.model);
      continue;
    }
    setFrameAlpha(mark.model, std::fmax(0.0f, alpha));
    vlibMatrix m;
    if (PlaceMatrix(digito::kNodesMiss, i, false, m.m)) mark.model->SetMatrix(m);
  }
}

// The pause menu freezes every motion: panel frames, cursor, answer mark, life markers.
void DigitoWorld::PauseMotions(bool on) {
  // Motions are touched only when the pause state changes. The current blend entry can be null, so
  // it is tested first.
  if (on == paused_) return;
  paused_ = on;
  auto pause = [on](Model* model) {
    if (v3dMotionControl* control = Control(model))
      if (control->blend_.current != nullptr) control->blend_.current->SetPaused(on ? 1 : 0);
  };
  for (PanelModels& p : panels_) pause(p.frame);
  pause(cursor_);
  pause(mark_.model);
  for (Mark& m : lives_) pause(m.model);
}
