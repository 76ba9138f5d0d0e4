// Layers: named collision and render layers, 32 of them, and masks over them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;
  static constexpr int kIgnoreRaycast = 2;  // skipped by ray queries
  static constexpr int kUI = 5;
  static constexpr int kPlayerBullet = 8;
  static constexpr int kEnemyBullet = 9;
  static constexpr int kShare = 10;  // seen only by the share camera

  // -1 when the name is unknown.
  static int NameToLayer(std::string_view name);
  static std::string LayerToName(int layer);
  static void SetLayerName(int layer, std::string name);
  static uint32_t Mask(int layer) { return layer >= 0 && layer < kCount ? (1u << layer) : 0u; }
  static constexpr uint32_t kEverything = 0xffffffffu;
  // Every layer but "Ignore Raycast": what a ray query sees by default.
  static constexpr uint32_t kDefaultRaycastMask = ~(1u << kIgnoreRaycast);
};

}  // namespace engine
