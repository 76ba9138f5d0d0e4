// CreatureStage: a small patch of flat map with a leader cube standing in its
// middle, on which one kind of creature acts over and over, for looking at
// the creatures (`--scene frogs`, `snakes`, ...). The cube never takes damage
// and the controller never moves it; the map neither grows nor collapses.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/scene/component.h"
#include "game/map/int_vec2.h"

namespace dapple {

class Cube;
class Map;
struct CubeSpec;

class CreatureStage : public engine::Component {
 public:
  // "cubes" (every cube rolling in turn), "frog", "snake", "scorpion", "hedgehog", "bee", "shooter_flower", "bunny_king" or "rain".
  std::string creature = "frog";
  float repeatSeconds = 8.0f;  // the act starts again this often
  static constexpr IntVec2 kLeaderCell{5, 30};
  static constexpr int kLeaderHitPoints = 1000000;

  void Start() override;
  void Update() override;

  Map* map() const { return map_.Get(); }
  Cube* leader() const { return leader_.Get(); }
  int acts() const { return acts_; }
  std::string shownCube;  // the cube on parade ("cubes"); kGiftAct while the gift box has the stage
  std::string giftCube;   // the cube the gift box gave last
  static constexpr const char* kGiftAct = "gift";
  static constexpr float kGiftOpenSeconds = 0.8f;  // the box spins this long before its lid flies
  static constexpr float kGiftLidHeight = 0.7f;
  static constexpr float kGiftLidSeconds = 0.5f;

 private:
  void BuildPatch();
  void Act();
  void SetTile(IntVec2 offset, int type);
  void ParadeCube();
  // The end-of-run gift: a spinning box whose lid flies off to let out a catalog cube.
  void GiftAct();
  void OpenGift();
  // A cube of `spec` on the parade spot, held by the controller as the leader.
  void PutCube(const CubeSpec& spec);

  engine::Ref<Map> map_;
  engine::Ref<Cube> leader_;
  engine::Ref<engine::GameObject> giftBox_;
  float timer_ = 0;
  float rollTimer_ = 0;
  int acts_ = 0;
};

}  // namespace dapple
