// UISplash: the first scene. On channels that ask for it, it shows the health
// advisory and then the version, each for two seconds and a fade; then it
// loads the game scene. Elsewhere it loads the game scene at once.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace dapple {

class UISplash : public engine::Component {
 public:
  static constexpr float kPanelSeconds = 2.0f;
  static inline const std::string kGameScene = "game";
  static inline const std::string kHealthyGameTag = "HealthyGame";
  static inline const std::string kVersion = "0.1";

  engine::Ref<engine::GameObject> healthyGame;
  engine::Ref<engine::GameObject> version;

  void Start() override;

  engine::Routine ShowSplash();
  // Lowers the alpha of every label under `panel` by the frame time each frame, then hides it.
  static engine::Routine FadeOut(engine::Ref<engine::GameObject> panel);

  // Whether the channel carries `tag`; a channel configuration that cannot be
  // read counts as no tags (logged once), so the splash never stalls.
  static bool ChannelHasTag(const std::string& tag);
};

}  // namespace dapple
