// CubeSpec: the catalog of cube characters. The catalog's order is part of
// its contract: the selection view shows cubes in it and the map draws random
// friends by position.
#pragma once

#include <string>
#include <vector>

namespace dapple {

enum class CubeSkill : int {
  None = 0,
  TimeWarp = 1,
  FrogToGold = 2,
  PlantTrees = 3,
  Ghost = 4,
  Twins = 5,
  Quantum = 6,
  NailStomper = 7,
  BeeStomper = 8,
  TreeStomper = 9,
  Shooter = 10,
  GoldCollector = 11,
  Herbivore = 12,
  DyingScream = 13,
  FastMover = 14,
  BulletBouncer = 15,
  FistShooter = 16,
  LargePickupRadius = 17,
  BridgeBuilder = 18,
};

const char* CubeSkillName(CubeSkill skill);

class CubeSpec {
 public:
  CubeSpec() = default;
  CubeSpec(std::string resIdValue, std::string nameKey, std::string descKey, CubeSkill skillValue)
      : resId(std::move(resIdValue)), name(std::move(nameKey)), desc(std::move(descKey)), skill(skillValue) {}
  CubeSpec(const CubeSpec& other) = default;
  CubeSpec& operator=(const CubeSpec& other) = default;

  std::string resId;
  std::string name;  // localisation key of the display name
  std::string desc;  // localisation key of the description
  CubeSkill skill = CubeSkill::None;

  static inline const std::string defaultCube = "android";

  // The catalog, in catalog order.
  static const std::vector<CubeSpec>& table();
  // The entry for `resId`, or null for an id outside the catalog.
  static const CubeSpec* Find(const std::string& resId);
  // Position of `resId` in the catalog, or -1.
  static int IndexOf(const std::string& resId);
};

// Voice clip path of each cube template ("Sound/Cat"); empty when it has none.
const std::string& CubeVoicePath(const std::string& resId);
// Every (resId, path) pair of the voice table, in table order.
const std::vector<std::pair<std::string, std::string>>& CubeVoiceTable();

}  // namespace dapple
