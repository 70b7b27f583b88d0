// The scenes a table game defines itself (title, help, configuration and match scenes): the frame
// functions build them through the game's factory record, run one frame of the current one per
// call and delete them when they have ended.
#pragma once

class TableScene {
 public:
  virtual ~TableScene() = default;
  // Loads pictures and sounds after construction, while the loading picture runs.
  virtual void Load() {}
  // One frame of the scene; it ends by writing the next scene state into the application.
  virtual void Update() = 0;
};
