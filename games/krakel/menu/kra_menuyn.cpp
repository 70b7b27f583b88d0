// The yes/no dialog; see kra_menuyn.h.
#include "games/krakel/menu/kra_menuyn.h"

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/io/vlibfile.h"
#include "engine/io/vlibtexture.h"

// Runs a two-row choice as a small state machine on top of the engine menu base and redraws it
// from one picture. Init loads the texture and hangs a new sprite layer in the world, Update
// advances the state from the base's decision, and Draw turns m_Cursor into lit and plain pieces.
// Draw only queues sprites, so a world frame has to follow it. Each Init needs one Term.
const vlib::vmenuLink kMenuYNLinks[2] = {{0, 0, 1, 1}, {1, 1, 0, 0}};

namespace {

const char kStageDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/menuStage/";
const char kPicture[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/menuStage/YN_part.gim";
constexpr int kOrder = -1;
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

struct Piece {
  float destination[4], source[4];  // x, y, width, height; a negative size mirrors about x or y
};
// The pieces tile x 240..400 and y 160..296. A right-hand piece starts at the far edge with a
// negative width: {400, 160, -32, 32} covers x 368..400 with the left corner's art mirrored.
constexpr Piece kFrame[9] = {
    {{240, 160, 32, 32}, {0, 96, 32, 32}},   {{400, 160, -32, 32}, {0, 96, 32, 32}},
    {{240, 296, 32, -32}, {0, 96, 32, 32}},  {{400, 296, -32, -32}, {0, 96, 32, 32}},
    {{272, 160, 96, 32}, {8, 96, 32, 32}},   {{240, 192, 32, 72}, {0, 104, 32, 24}},
    {{400, 192, -32, 72}, {0, 104, 32, 24}}, {{272, 296, 96, -32}, {8, 96, 32, 32}},
    {{272, 192, 96, 72}, {8, 104, 24, 24}},
};
constexpr Piece kCaptions[2] = {{{296, 168, 48, 24}, {0, 48, 48, 24}}, {{288, 232, 64, 24}, {48, 48, 64, 24}}};

// The layer takes the source as two corners, so {48, 48, 64, 24} is passed as {48, 48, 112, 72}.
void Queue(vlib::graphics::v2dBase* layer, int texture, const float destination[4], const float source[4]) {
  const float corners[4] = {source[0], source[1], source[0] + source[2], source[1] + source[3]};
  layer->DrawSpriteAt(destination, corners, texture, kWhite, kOrder);
}

}  // namespace

int kra_menuYN::Init(vlib::graphics::v3dWorld* world) {
  m_World = world;
  vlibSetDataDir(kStageDir);
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  // Without a registry the id is -1, which Draw and Term both test for before using the texture.
  m_TextureId = registry != nullptr ? registry->Load("YN_part", kPicture) : -1;
  m_Layer = new vlib::graphics::v2dBase();
  if (m_World != nullptr) m_World->AddFrame(m_Layer);
  m_Layer->ClearSprites();
  m_State = 0;
  m_Done = 0;
  return 1;
}

int kra_menuYN::Update() {
  const int result = vmenu::Update();
  // One step is taken per call, after the base has run. The first call only opens the dialog, so
  // m_Done comes on the third at the earliest.
  if (m_State == 0) m_State = 1;
  else if (m_State == 1 && m_Decide) m_State = 2;
  else if (m_State == 2) m_Done = 1;
  return result;
}

int kra_menuYN::Draw() {
  if (m_Layer == nullptr) return 1;
  m_Layer->ClearSprites();
  if (m_TextureId < 0) return 1;
  for (const Piece& p : kFrame) Queue(m_Layer, m_TextureId, p.destination, p.source);
  // A cursor other than 1 counts as the top row. The selected row reads its art from source y 0,
  // the other from y 24; with c = 1 the bar sits at y 264.
  const int c = m_Cursor == 1 ? 1 : 0, other = 1 - c;
  const float bar[4] = {256, 200.0f + 64.0f * float(c), 128, 24}, barSource[4] = {0, 72, 128, 24};
  const float row0Mark[4] = {272, 200, 24, 24}, row0MarkSource[4] = {0, 24.0f * float(c), 24, 24};
  const float row0Bar[4] = {296, 200, 80, 24}, row0BarSource[4] = {48, 24.0f * float(c), 80, 24};
  const float row1Mark[4] = {272, 264, 24, 24}, row1MarkSource[4] = {24, 24.0f * float(other), 24, 24};
  const float row1Bar[4] = {296, 264, 80, 24}, row1BarSource[4] = {48, 24.0f * float(other), 80, 24};
  Queue(m_Layer, m_TextureId, bar, barSource);
  Queue(m_Layer, m_TextureId, row0Mark, row0MarkSource);
  Queue(m_Layer, m_TextureId, row0Bar, row0BarSource);
  Queue(m_Layer, m_TextureId, row1Mark, row1MarkSource);
  Queue(m_Layer, m_TextureId, row1Bar, row1BarSource);
  for (const Piece& p : kCaptions) Queue(m_Layer, m_TextureId, p.destination, p.source);
  return 1;
}

// The world holds the layer: it is taken out before it is released.
int kra_menuYN::Term() {
  m_Object = nullptr;
  if (vlibTextureRegistry* registry = vlibTextureRegistryGet(); registry != nullptr && m_TextureId >= 0)
    registry->Release(m_TextureId);
  if (m_Layer != nullptr) {
    if (m_World != nullptr) m_World->RemoveFrame(m_Layer);
    vlibObjectRelease(m_Layer);
    // With the pointer cleared, a later Draw returns at once.
    m_Layer = nullptr;
  }
  return 1;
}
