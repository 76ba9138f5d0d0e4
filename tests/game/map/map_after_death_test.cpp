// Between the last cube's death and a continue the map stands still: a
// drowned or dead leader that the controller still holds grows nothing and
// spawns no bees or snakes, while what was already under way carries on.
#include "game/map/frequency_levels.h"
#include "living_map_fixture.h"

namespace map_test {
namespace {

class MapAfterDeathTest : public LivingMapFixture {};

TEST_F(MapAfterDeathTest, NoSpawnsAroundALeaderThatDrownedOrDied) {
  for (CubeState gone : {CubeState::Falling, CubeState::Dead}) {
    const Stage busy = FlatStage("busy", 300, FREQ::LOTS, FREQ::LOTS);
    MakeFlatMap({&busy});
    MakeLeader(Global::startPos, true);
    TickFor(3.0);
    const size_t bees = Pooled("bee").size();
    const size_t snakes = Pooled("snake").size();
    ASSERT_GT(bees + snakes, 0u) << "the stage spawns while the leader lives";
    const int front = map->mapFrontEdgeY;
    const float line = map->edgeLine;

    leader->state = gone;  // the controller still holds it as its leader
    TickFor(40.0);
    EXPECT_LE(Pooled("bee").size(), bees) << static_cast<int>(gone);
    EXPECT_LE(Pooled("snake").size(), snakes) << static_cast<int>(gone);
    EXPECT_EQ(map->mapFrontEdgeY, front);
    EXPECT_EQ(map->edgeLine, line);
    map->Clear();
    Destroy(map->gameObject());
    Tick();
  }
}

}  // namespace
}  // namespace map_test
