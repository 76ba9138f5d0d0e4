// LoadingUI: shown while the previous run is cleared away and the map's
// object pools are warmed; then it asks the game manager for a new run. A
// catalog cube turns under the "Loading..." text meanwhile.
#pragma once

#include <set>
#include <string>

#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "engine/scene/game_object.h"
#include "engine/ui/text.h"
#include "game/ui/stackable_view.h"

namespace dapple {

class LoadingUI : public StackableView {
 public:
  static constexpr float kCleanUpPauseSeconds = 0.2f;  // after clearing the world, and after freeing memory
  static constexpr float kDisplayCubeScale = 1.7f;
  static constexpr float kDisplayCubeTurnDegreesPerSecond = 360.0f;
  static constexpr float kDotsTimeScale = 0.5f;        // the dots run at half speed

  engine::Ref<engine::GameObject> center;  // where the display cube stands
  engine::Ref<engine::Text> loadingText;
  engine::Ref<engine::GameObject> cube;    // the display cube, made at push
  float time = 0;

  void OnStackPush() override;
  void OnStackPop() override;
  void Update() override;

  // The loading routine: clean up, free memory, warm the pools, pop, prepare the run.
  engine::Routine TransitionToNewGame();

  // How many dots follow "Loading" after `time` seconds of half-speed time: 1 to 3.
  static int DotCount(float time);

 private:
  void CreateDisplayCube();
  // Catalog cubes without a template: tried once, then left out of the display.
  static std::set<std::string>& missingCubes();
};

}  // namespace dapple
