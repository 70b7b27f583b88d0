// The run's 3D side on the framework's world: the board with its turning frame and the layout
// node models, a frame and face model per panel, the cursor, the answer mark and the CHALLENGE
// life markers, their two lights and the camera. It follows the rules' game object each frame, so
// the rules stay free of the world.
#pragma once

#include "games/digito/play/digito_rules.h"

namespace vlib::graphics {
class v3dModel;
class v3dLight;
}  // namespace vlib::graphics

class DigitoWorld {
 public:
  // Loads every model and motion; a missing file leaves its part out and play goes on.
  DigitoWorld();
  ~DigitoWorld();
  DigitoWorld(const DigitoWorld&) = delete;
  DigitoWorld& operator=(const DigitoWorld&) = delete;

  // One frame: camera, board, panels, cursor and marks follow the game.
  void Follow(const TDigitoGame& game);
  // A correct (type 0) or miss (1) mark over an expression slot, standing 15 frames.
  void AnswerMark(int type, int slot);
  // The camera between the intro's start (t 0) and the play view (t 1).
  void CameraIntro(float t);

 private:
  using Model = vlib::graphics::v3dModel;
  struct PanelModels {
    Model* frame = nullptr;
    Model* face = nullptr;
    int kind = -1, anim = -1, selected = -1, dimmed = -1;
  };
  struct Mark {
    Model* model = nullptr;
    int counter = 0;  // frames shown
    int state = 0;    // life marker: 0 shown, 1 cracking
    int slot = 0;     // answer mark: its expression slot
  };

  Model* Load(const char* dir, const char* name, const char* const* motions, int motionCount);
  Model* Copy(Model* source);
  void Drop(Model*& model);
  void FollowBoard(const TDigitoGame& game);
  void FollowPanel(const TDigitoGame& game, int index);
  void PlacePanel(const DigitoPanel& panel, int index);
  void FollowCursor(const TDigitoGame& game);
  void FollowMarks(const TDigitoGame& game);
  void PauseMotions(bool on);
  // The world matrix of a place's node in a node model (a grid's number, or the life markers'),
  // half turned; the equals panel and the answer mark take the second row. False when the node is
  // missing.
  bool PlaceMatrix(int nodes, int position, bool second, float out[16]) const;

  Model* cursor_ = nullptr;
  Model* panelFrame_ = nullptr;
  Model* faces_[kPanelKinds] = {};
  Model* board_ = nullptr;
  Model* turn_ = nullptr;
  Model* nodes_[4] = {};  // board cells, operator column, expression row, life markers
  Model* answer_[2] = {};
  Model* life_ = nullptr;
  vlib::graphics::v3dLight* normal_ = nullptr;
  vlib::graphics::v3dLight* dimmed_ = nullptr;
  PanelModels panels_[kPanelSlots];
  Mark mark_;
  Mark lives_[5];
  bool cursorShown_ = false, paused_ = false;
  int boardFrames_ = 0;  // frames of the board change seen
};
