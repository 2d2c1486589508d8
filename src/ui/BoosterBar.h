// The bar of boosters under the board: one button per booster with the number held. It shows
// only while the player holds a booster, so a board without any is laid out as it always was.
// A press is the button's alone (the board never sees it) and charges no move.
#pragma once

#include <vector>

#include "platform/Scene.h"
#include "progress/BoosterStore.h"

namespace fw {

class GameManager;
class UIButton;
class UIText;

class BoosterBar : public Component {
 public:
  struct Slot {
    Booster booster = Booster::Blast;
    Ref<UIButton> button;
    Ref<UIText> text;
    int shown = -1;  // the count the caption says
  };
  ObjRef bar;  // the bar's node, with the buttons under it
  std::vector<Slot> slots;

  void Start() override;
  void Update() override;
  GameManager* gameManager = nullptr;  // wired with the scene

  // True while a booster can be used now: the play is on and nothing covers the board.
  bool CanUseNow() const;
  // Uses one `b` on the board when it can; true when it did.
  bool Use(Booster b);
  static std::string Caption(Booster b, int held);  // "BLAST 2"
};

}  // namespace fw
