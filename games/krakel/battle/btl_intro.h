// The battle's opening: the camera's flight over the stage with the stage title and its voice,
// the cut to the play view and the start effect.
#pragma once

namespace vlib::graphics {
class v3dModel;
}

// A game type's camera flight over the stage and its length in frames (30/s).
struct BtlIntroMotion {
  const char* file;
  int frames;
};
BtlIntroMotion BtlIntroMotionOf(int type);

// The title voice's bank of a battle (null: none) and the intro frame it plays at.
const char* BtlTitleVoiceOf(int mode, int type);
int BtlTitleVoiceFrame(int type);

// Whether the intro loop ends after frame `frame`: never before frame 91, then when the frame
// passes the flight's length plus the tail of the mode, or at once on a circle press where the
// flight may be skipped.
bool BtlIntroEnds(int frame, int type, int mode, bool circlePressed);

// A title plate of the stage, drawn on the HUD layer as it grows from intro frame 61.
struct BtlTitlePlate {
  int banner;                // the stage's story banner 0..2 (Part of the stage's assets)
  float x, y, w, h;          // screen pixels
  float source[4];           // corners in the banner's pixels
  int layer;                 // sprite priority
};
constexpr int kBtlTitlePlates = 3;
// The plates shown at an intro frame; their count (0 before frame 61 and on stages with none).
int BtlTitlePlatesAt(int type, int mode, int frame, BtlTitlePlate out[kBtlTitlePlates]);

// Plays the intro; 0, or -1 when the battle must end.
int btl_CameraMotion();
// Puts an effect model where the camera is, turned with it (the inverse of its view): the model's
// own offset stands it in front of the view.
void BtlFaceCamera(vlib::graphics::v3dModel* model);
// Installs the intro into the battle loop.
void BtlIntroInstall();
// Whether battles play the intro (the default) or cut straight to the play view, for the
// development runs about what comes after it.
void BtlIntroSetPlayed(bool played);
// Releases the title voice (at the battle's end).
void BtlIntroRelease();
