// The shogi save over the console: the system's save utility with shogi's save identity (a record
// of ShogiRecord::kBytes in one of five slots), its message dialog for the questions, and the
// busy screen drawn while the utility works.
#pragma once

#include <memory>

#include "table/engine/draw/rect_sprite.h"
#include "table/engine/save/save_data.h"
#include "table/engine/scenes/scene_text.h"
#include "table/engine/screens/msg_dialog.h"
#include "table/shogi/game/shogi_save.h"

namespace shogi {

class ConsoleSaveBackend : public SaveBackend {
 public:
  static constexpr int kSlots = 5;

  explicit ConsoleSaveBackend(const Package& package);
  ~ConsoleSaveBackend() override;

  void StartLoad() override;
  void StartSave(const ShogiRecord& record) override;
  void StartDeleteList() override;
  bool Busy() override;
  int Result() override { return saveData_.GetResult(); }
  const uint8_t* Loaded(size_t& bytes) override;
  void Show(SaveMessage message) override;
  void ShowError(int code) override;
  bool DialogOpen() override;
  int Button() override { return dialog_.GetButton(); }
  bool StickInserted() override;

  // The busy screen over whatever the frame drew: a veil and the load or save notice.
  void DrawScreen();
  bool Working() const { return working_ != 0; }

 private:
  SaveData saveData_;
  MsgDialog dialog_;
  RectSprite box_;
  std::unique_ptr<SceneText> texts_;  // line 0 loading, line 1 saving
  int working_ = 0;                   // 0 none, 1 loading, 2 saving, 3 deleting
};

}  // namespace shogi
