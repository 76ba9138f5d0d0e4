/*
 * Translates between layer numbers and names through one table, built on first use and changed in
 * place by SetLayerName, in which an empty string marks an unnamed layer.
 */
#include "engine/scene/layers.h"

#include <array>

namespace engine {
namespace {
std::array<std::string, Layers::kCount>& Names() {
  static std::array<std::string, Layers::kCount> names = [] {
    std::array<std::string, Layers::kCount> n{};
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[Layers::kIgnoreRaycast] = "Ignore Raycast";
    n[4] = "Water";
    n[Layers::kUI] = "UI";
    n[Layers::kPlayerBullet] = "PlayerBullet";
    n[Layers::kEnemyBullet] = "EnemyBullet";
    n[Layers::kShare] = "Share";
    return n;
  }();
  return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
  const auto& names = Names();
  for (int i = 0; i < kCount; ++i) {
    // Skipping unnamed slots makes a lookup of "" return -1 instead of the first free layer; among
    // duplicates the lowest number wins.
    if (!names[i].empty() && names[i] == name) return i;
  }
  return -1;
}

std::string Layers::LayerToName(int layer) {
  return layer >= 0 && layer < kCount ? Names()[layer] : std::string();
}

void Layers::SetLayerName(int layer, std::string name) {
  if (layer >= 0 && layer < kCount) Names()[layer] = std::move(name);
}

}  // namespace engine
