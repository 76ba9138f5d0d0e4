// MapData: the fixed stage catalog (one padding stage, one starting stage and
// the easy, medium and hard lists) and the class-wide values the generators
// share. Built once, on first use, and never changed afterwards; every run
// shares the same stage objects, so a stage's address identifies it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "game/map/int_vec2.h"
#include "game/map/stage.h"

namespace dapple {

class MapData {
 public:
  // Chance that a stage which offers a booster gets one.
  static constexpr float itemProb = 0.75f;
  // The four unit steps, in the order the island generator tries them.
  static constexpr std::array<IntVec2, 4> FourWay{IntVec2(1, 0), IntVec2(-1, 0), IntVec2(0, 1), IntVec2(0, -1)};
  // Every stage is this many columns wide (the map's width).
  static constexpr int32_t kStageWidth = 12;
  // 1 padding + 1 starting + 5 easy + 9 medium + 9 hard.
  static constexpr int kStageCount = 25;

  static const Stage& paddingStage();
  static const Stage& startingStage();
  static const std::vector<Stage>& easyStage();
  static const std::vector<Stage>& mediumStage();
  static const std::vector<Stage>& hardStage();

  // The first stage called `name` in the easy, then the medium, then the hard
  // list; null when there is none. The padding and starting stages are not searched.
  static const Stage* FindStage(std::string_view name);

  // All 25 stages: padding, starting, then the easy, medium and hard lists in order.
  static std::vector<const Stage*> AllStages();
};

}  // namespace dapple
