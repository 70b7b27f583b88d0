// What the shooting game's rules need of the 3D world, the 2D layer, the sound and the random
// generator, behind one small interface: the module implements it over the scene graph and the
// framework, the unit tests over a recording fake. Model handles are small ints, -1 for none (a
// template that failed to load gives -1, and every operation on -1 does nothing).
#pragma once

#include <cstdint>

// The model templates the game clones or uses.
enum class StgTemplate : int { Ship, Shell, Enemy, Formation };

struct StgRect {
  float x, y, w, h;  // pixels
};

class StgWorld {
 public:
  virtual ~StgWorld() = default;
  // A model frame of template `index` of `kind` added to the world (ships use their template).
  virtual int addModel(StgTemplate kind, int index) = 0;
  virtual void releaseModel(int model) = 0;
  // Position (x, y, z) and rotation (radians about x, y, z).
  virtual void setPose(int model, const float position[3], const float rotation[3]) = 0;
  // Alpha 0 hides the model.
  virtual void setAlpha(int model, float alpha) = 0;
  // Motion 0 played from `from` to `to` (frames) at `speed`, looping or held at its end.
  virtual void playMotion(int model, float from, float to, float speed, bool loop) = 0;
  virtual float motionLength(int model) = 0;  // frames; 0 when the model has no motion
  virtual void pauseMotion(int model, bool paused) = 0;
  // Puts `enemy` on node `node` of the group model's animated path (turned about z when
  // `mirrored`) and gives its world position; false when the node does not exist.
  virtual bool placeOnNode(int enemy, int group, int node, bool mirrored, float position[3]) = 0;
  // The enemies' light shows the wave strength 1..3.
  virtual void setEnemyStrength(int strength) = 0;
  // The explosion particle: created at a point, paused and released.
  virtual int addExplosion(const float position[3]) = 0;
  virtual void pauseExplosion(int particle, bool paused) = 0;
  virtual void releaseExplosion(int particle) = 0;
  // Screen point of a world point.
  virtual void project(const float position[3], float screen[2]) = 0;
  // A cell of the parts sheet on the front 2D layer, white at `alpha`.
  virtual void sprite(const StgRect& destination, const StgRect& source, float alpha) = 0;
  // The whole screen black at `alpha`.
  virtual void fillBlack(float alpha) = 0;
  virtual void playSe(int index) = 0;
  virtual void playBgm() = 0;
  virtual void stopBgm() = 0;
  // The engine's generator: 0 .. n - 1.
  virtual std::uint32_t random(int n) = 0;
  // Writes the best-score block after a new record (the save dialog).
  virtual void saveRecords() = 0;
};
