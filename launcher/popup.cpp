// The pop-up window with up to two buttons that slides in from the bottom of the screen, the
// region drawing both the pop-up and the carousel use, and the launcher's sound set.
#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dtext.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/io/vlibtexture.h"
#include "launcher/launcher.h"
#include "sound/engine/vxsoundpsp.h"

namespace {

// Runs the sliding window with up to two buttons, and holds the sprite helpers and sound calls
// that go with it. popupOpen loads the picture and adds a sprite layer and a text layer to the
// world; each popupFrame then updates, draws and steps that world; popupClose takes the layers out
// again. popupRun wraps the whole sequence and returns the chosen button, while callers that need
// a window during other work make these calls themselves. The sound table filled by
// launcherSoundLoad has to outlive the pop-up, which keeps only a pointer to it.
const char* const kSoundBanks[kLauncherSounds] = {"topmenu/PSP_title", "topmenu/MGSE017", "topmenu/MGSE023",
                                                 "topmenu/MGSE028", "topmenu/MGSE042"};

// Buttons: LEFT and RIGHT switch between them, UP and DOWN stay.
const vlib::vmenuLink kButtonLinks[2] = {{1, 1, 0, 0}, {0, 0, 1, 1}};

constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kDimmed[4] = {1.0f, 1.0f, 1.0f, 0.4f};
constexpr int kInputlessFrames = 3;  // frames after opening whose input is not looked at

// The button is bright when the cursor is on it, or when it is the only one. Its place follows m_X
// and m_Y, so it slides with the window.
void PrintButton(popup* p, int line, int x, int selectedCursor, const char* text) {
  p->m_Text->SetLine(line, p->m_X + x, p->m_Y + 192, 6, 1);
  p->m_Text->SetCellSize(line, 6, 12, 0, 0);
  p->m_Text->SetCursor(line, 0, 0);
  const bool bright = p->m_Cursor == selectedCursor || p->m_ButtonCount == 1;
  p->m_Text->SetColor(line, bright ? kWhite : kDimmed);
  p->m_Text->Printf(line, "%s", text);
}

}  // namespace

// ---- Sounds ---------------------------------------------------------------------------------------

void launcherSoundLoad(int* table) {
  for (int i = 0; i < kLauncherSounds; ++i) table[i] = vlibSoundLoadBank(kSoundBanks[i], 0);
}

// The music is stopped before its bank is released.
void launcherSoundRelease(int* table) {
  vlibSoundBgmStop();
  for (int i = 0; i < kLauncherSounds; ++i) vlibSoundReleaseBank(table[i]);
}

// Entry 0 of the table is the music, so effect n is at n + 1: effect 0 plays the second bank. The
// order of kSoundBanks must keep to this.
void launcherPlaySe(const int* table, int n) { vlibSoundPlay(table[n + 1], -1, 0, 0); }

void launcherPlayBgm(const int* table) { vlibSoundPlay(table[0], -1, 1, 0); }

// ---- Region drawing -------------------------------------------------------------------------------

void renderUtil::DrawTexture(int texture, int sourceLeft, int sourceTop, int sourceRight, int sourceBottom,
                             int x, int y, int width, int height, const float* colour) {
  if (m_Layer == nullptr) return;
  const float rect[4] = {float(x), float(y), float(width), float(height)};
  // The source is given by its corners, while the target is a position and a size. A part at 1, 1
  // of 249 by 81 has the source 1, 1, 250, 82.
  const float source[4] = {float(sourceLeft), float(sourceTop), float(sourceRight), float(sourceBottom)};
  m_Layer->DrawSpriteAt(rect, source, texture, colour, m_SpriteLayer);
}

void renderUtil::DrawPart(int texture, int left, int top, int width, int height, int x, int y) {
  DrawTexture(texture, left, top, left + width, top + height, x, y, width, height, kWhite);
}

void renderUtil::DrawPartStretched(int texture, int left, int top, int width, int height, int x, int y,
                                   int destinationWidth, int destinationHeight) {
  DrawTexture(texture, left, top, left + width, top + height, x, y, destinationWidth, destinationHeight, kWhite);
}

// ---- Pop-up ---------------------------------------------------------------------------------------

void popupOpen(popup* p, vlib::graphics::v3dWorld* world, const int* sounds) {
  // Leaves the message, the buttons and their count to the caller, who sets them before the first
  // frame.
  p->m_World = world;
  p->m_Sounds = sounds;
  p->m_WindowPicture = vlibTextureRegistryGet()->Load("tm_parts09.gim", nullptr);
  p->m_Layer = new vlib::graphics::v2dBase();
  world->AddFrame(p->m_Layer);
  p->m_Layer->ClearSprites();
  p->m_Text = new vlib::graphics::v3dText();
  world->AddFrame(p->m_Text);
  p->m_Slide = 1;
  p->m_Y = kPopupHiddenY;
  p->m_X = 0;
  p->m_ItemNum = 2;
  p->m_Link = kButtonLinks;
}

void popupClose(popup* p) {
  vlibTextureRegistryGet()->Release(p->m_WindowPicture);
  // The layers leave the world before they are released, so it never steps a released one. Draw
  // must not be called after this, as both pointers become null.
  p->m_World->RemoveFrame(p->m_Layer);
  p->m_World->RemoveFrame(p->m_Text);
  vlibObjectRelease(p->m_Layer);
  vlibObjectRelease(p->m_Text);
  p->m_Layer = nullptr;
  p->m_Text = nullptr;
}

void popupFrame(popup* p) {
  p->Update();
  p->Draw();
  p->m_World->IsSkipped();
  p->m_World->Step();
}

int popup::Update() {
  // Kept to tell whether the menu moved the cursor, since the sound is played for a change and not
  // for a key press.
  const int before = m_Cursor;
  vlib::vmenu::Update();
  if (m_ButtonCount == 2 && m_Cursor != before) launcherPlaySe(m_Sounds, kSeCursor);
  if (m_Decide) launcherPlaySe(m_Sounds, kSeDecide);
  if (m_ButtonCount == 2 && m_Cancel) launcherPlaySe(m_Sounds, kSeCancel);
  if (m_State == 0) m_State = 1;
  // Slide 1 moves the window up to 0 and slide 2 moves it down to the hidden row; each ends itself
  // on arrival. With a step of 32, a window at 16 would reach -16 and is set to 0.
  if (m_Slide == 1) {
    m_Y -= kPopupSlideStep;
    if (m_Y < 0) m_Y = 0, m_Slide = 0;
  } else if (m_Slide == 2) {
    m_Y += kPopupSlideStep;
    if (m_Y > kPopupHiddenY) m_Y = kPopupHiddenY, m_Slide = 0;
  }
  ++m_FrameCounter;
  return 1;
}

int popup::Draw() {
  // Everything is cleared before the hidden check, so a hidden pop-up leaves no sprite or text
  // from the frame before.
  m_Layer->ClearSprites();
  for (int line = 0; line < 3; ++line) m_Text->ClearLine(line);
  if (m_Hidden) return 1;
  DrawPart(m_WindowPicture, 1, 1, 249, 81, m_X + 49, m_Y + 143);
  // The window is two pieces: the first covers columns 49 to 297, and the second starts at 295 and
  // is drawn over the last three.
  DrawPart(m_WindowPicture, 1, 83, 135, 81, m_X + 295, m_Y + 143);
  if (m_Message != nullptr) {
    m_Text->SetLine(0, m_X + 64, m_Y + 160, 44, 2);
    m_Text->SetCellSize(0, 6, 12, 0, 0);
    m_Text->SetCursor(0, 0, 0);
    m_Text->Printf(0, "%s", m_Message);
  }
  if (m_Button1 != nullptr) PrintButton(this, 1, 328, 0, m_Button1);
  if (m_Button2 != nullptr) PrintButton(this, 2, 376, 1, m_Button2);
  return 1;
}

int popupRun(vlib::graphics::v3dWorld* world, const int* sounds, const char* message, const char* button1,
             const char* button2) {
  popup p;
  popupOpen(&p, world, sounds);
  p.m_State = 1;
  p.m_Message = message;
  p.m_Button1 = button1;
  p.m_Button2 = button2;
  // Only buttons with a text count, and the menu gets the same number of items.
  p.m_ButtonCount = (button1 != nullptr) + (button2 != nullptr);
  p.m_ItemNum = p.m_ButtonCount;
  for (int i = 0; i < kInputlessFrames; ++i) popupFrame(&p);
  int result;
  for (;;) {
    popupFrame(&p);
    if (p.m_Decide) {
      result = p.m_Cursor;
      break;
    }
    // Cancelling gives 1, the same result as choosing the second button. With one button cancel is
    // ignored, so only a decision ends the loop.
    if (p.m_ButtonCount == 2 && p.m_Cancel) {
      result = 1;
      break;
    }
  }
  popupClose(&p);
  return result;
}
