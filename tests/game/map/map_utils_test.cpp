// Column queries: what stands on a cell, found by a ray straight up.
#include "engine/physics/collider.h"
#include "game/actors/key.h"
#include "game/map/map_utils.h"
#include "map_fixture.h"

namespace map_test {
namespace {

// Places box colliders in a scene and checks which of them a query for one column reports.
// GetNoAlloc fills the caller's array from the lowest object up and returns the number of hits;
// GetObj searches the same column for a component.
class MapUtilsTest : public MapFixture {
 protected:
  GameObject* Box(const std::string& name, const Vec3& position) {
    GameObject* o = GameObject::Create(scene, name);
    o->transform().SetPosition(position);
    o->AddComponent<BoxCollider>()->SetIsTrigger(true);
    return o;
  }
};

TEST_F(MapUtilsTest, AnEmptyColumnReturnsZeroAndLeavesTheArrayAlone) {
  GameObject* marker = GameObject::Create(scene, "marker");
  Box("elsewhere", Vec3(5, 0, 5));
  std::array<Ref<GameObject>, 16> slots;
  // Every slot is filled beforehand, so a query that cleared or overwrote one would show.
  slots.fill(marker);
  EXPECT_EQ(MapUtils::GetNoAlloc(Vec3(1, 0, 1), slots), 0);
  for (const auto& slot : slots) EXPECT_EQ(slot.Get(), marker);
}

TEST_F(MapUtilsTest, TheColumnsObjectsLowestFirstAsFarAsTheArrayHasRoom) {
  GameObject* ground = Box("ground", Vec3(2, 0, 3));
  GameObject* key = Box("key", Vec3(2, 0.5f, 3));
  key->AddComponent<Key>();
  Box("neighbour", Vec3(3, 0, 3));
  std::array<Ref<GameObject>, 16> slots;
  // The height of 7 lies above both boxes and they are still found: x and z choose the column.
  EXPECT_EQ(MapUtils::GetNoAlloc(Vec3(2, 7, 3), slots), 2);
  EXPECT_EQ(slots[0].Get(), ground);
  EXPECT_EQ(slots[1].Get(), key);
  EXPECT_FALSE(slots[2]);
  std::array<Ref<GameObject>, 1> one;
  EXPECT_EQ(MapUtils::GetNoAlloc(Vec3(2, 0, 3), one), 2) << "the count of hits, not of copies";
  EXPECT_EQ(one[0].Get(), ground);

  EXPECT_EQ(MapUtils::GetObj<Key>(Vec3(2, 0, 3)), key->GetComponent<Key>());
  // This column holds a box, but one without a Key.
  EXPECT_EQ(MapUtils::GetObj<Key>(Vec3(3, 0, 3)), nullptr);
}

TEST_F(MapUtilsTest, AtMostSixteenHitsAreRecorded) {
  // Twenty boxes from -4.5 up to 4.05, four more than can be recorded, so the count stops at the
  // limit.
  for (int i = 0; i < 20; ++i) Box("stack", Vec3(0, -4.5f + 0.45f * static_cast<float>(i), 0))->transform().SetLocalScale(Vec3(0.4f));
  std::array<Ref<GameObject>, 16> slots;
  EXPECT_EQ(MapUtils::GetNoAlloc(Vec3(0, 0, 0), slots), MapUtils::cacheSize);
}

TEST_F(MapUtilsTest, ObjectsOnTheRayQueryIgnoringLayerAreNotSeen) {
  Box("hidden", Vec3(4, 0, 4))->SetLayer(Layers::kIgnoreRaycast);
  std::array<Ref<GameObject>, 16> slots;
  EXPECT_EQ(MapUtils::GetNoAlloc(Vec3(4, 0, 4), slots), 0);
}

}  // namespace
}  // namespace map_test
