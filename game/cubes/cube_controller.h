// CubeController: owns the leader cube, the friend queue and the carried
// booster, and turns the player's presses into leader moves.
#pragma once

#include "engine/core/object.h"
#include "game/core/singleton.h"

namespace dapple {

class Cube;
class Map;

class CubeController : public Singleton<CubeController> {
 public:
  // Takes `cube` as the leader of a new run on `map`.
  void Init(Map* owner, Cube* cube);
  // Forgets pending presses: the leader waits for the next input.
  void ClearMove();
  void SetCubeAsLeader(Cube* cube);
  // Every enemy on the map dies (the lion's skill and a continued run).
  void DyingScream();

  engine::Ref<Cube> leaderCube;
  engine::Ref<Map> map;
  bool hasPendingMove = false;
};

}  // namespace dapple
