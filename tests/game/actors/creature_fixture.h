// A small patch of flat map with a leader cube, and creature templates that
// carry their real components, for the creature tests. Frames run at 1/60 s
// with the seeded random source of the map fixture; cells are changed by hand.
#pragma once

#include <string>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/actors/creature_common.h"
#include "game/map/living_map_fixture.h"

namespace creature_test {

using namespace engine;
using namespace dapple;

class CreatureFixture : public map_test::LivingMapFixture {
 protected:
  void SetUp() override {
    LivingMapFixture::SetUp();
    WriteCreatureTemplates();
    MakeFlatMap({&flat_});
    MakeLeader(kLeader);
    // The map's own update would grow the map and spawn bees and snakes.
    map->SetEnabled(false);
    CreatureTally::Main().Reset();
  }

  void WriteCreatureTemplates() {
    auto body = [](const std::string& name, const std::string& component, const std::string& child) {
      return R"({"name": ")" + name + R"(", "components": [{"type": "BoxCollider", "isTrigger": true, "center": [0, 0.3, 0], "size": [0.6, 0.6, 0.6]}, )" +
             component + R"(], "children": [{"name": ")" + child + R"("}]})";
    };
    assets.Write("Floors/frog.json", body("frog", R"({"type": "Frog"})", "anchor"));
    assets.Write("Floors/bee.json", body("bee", R"({"type": "Bee"})", "default"));
    assets.Write("Floors/scorpion.json", body("scorpion", R"({"type": "Scorpion"})", "default"));
    assets.Write("Floors/hedgehog.json", body("hedgehog", R"({"type": "Hedgehog"})", "anchor"));
    assets.Write("Floors/bunny_king.json", body("bunny_king", R"({"type": "BunnyKing"})", "anchor"));
    assets.Write("Floors/snake.json",
                 R"({"name": "snake", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "Snake"}],
                     "children": [{"name": "eye_left", "position": [-0.15, 0.4, 0]},
                                  {"name": "eye_right", "position": [0.15, 0.4, 0]}, {"name": "snake_tail"}]})");
    assets.Write("Floors/bullet_01.json",
                 R"({"name": "bullet_01", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "BulletStraight"}]})");
  }

  void SetTile(IntVec2 cell, TileType type) { (*map)[cell].tileType = type; }
  TileType TileAt(IntVec2 cell) { return (*map)[cell].tileType; }
  int globalFrogs() const { return manager->session->globalFrogCount(); }

  // A template instance under the map at `cell` (height 0), as a T.
  template <class T>
  T* Spawn(const std::string& name, IntVec2 cell, float height = 0.0f) {
    GameObject* o = Resources::Instantiate("Floors/" + name, &map->transform());
    o->transform().SetPosition(cell.ToVector3(height));
    return o->GetComponent<T>();
  }

  // `other` touches `self`: the handler of self's creature runs.
  static void Touch(Component& self, GameObject& other) {
    if (auto* collider = other.GetComponent<Collider>()) self.OnTriggerEnter(*collider);
  }

  static bool Gone(const Object* o) { return !o; }
  template <class T>
  static bool Alive(const Ref<T>& ref) {
    return ref.Get() && !ref.Get()->gameObject()->destroyRequested();
  }

  static constexpr IntVec2 kLeader{5, 40};
  const Stage flat_ = FlatStage("flat", 300);
};

}  // namespace creature_test
