// CubeController, friend half: recruiting the cubes next to the leader, the
// snake-like queue that follows it cell by cell, and what happens when a
// member dies: the first friend takes over, and the last death hands the run
// back to the game manager.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/core/func_runner.h"
#include "game/core/game_event_manager.h"
#include "game/session/game_manager.h"
#include "game/cubes/cube_controller.h"
#include "game/presentation/object_effects.h"
#include "game/map/map.h"
#include "game/map/map_pool_manager.h"
#include "game/map/map_utils.h"
#include "game/map/res_keeper.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/utils.h"

namespace dapple {

using engine::Ref;
using engine::Vec3;

namespace {

int StepsBetween(IntVec2 a, IntVec2 b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

bool InQueue(const std::vector<Ref<Cube>>& queue, const Cube* cube) {
  return std::any_of(queue.begin(), queue.end(), [cube](const Ref<Cube>& r) { return r.Get() == cube; });
}

// Rebuilds `queue` depth first from the root's cell; cells come from `cellOf`.
void SortFrom(std::vector<Ref<Cube>>& queue, IntVec2 rootCell, const std::function<IntVec2(const Cube*)>& cellOf,
              std::vector<Ref<Cube>>& result) {
  for (size_t i = 0; i < queue.size();) {
    Cube* c = queue[i].Get();
    if (c && !c->IsFallingOrDead() && StepsBetween(cellOf(c), rootCell) <= 1) {
      result.push_back(queue[i]);
      queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
      SortFrom(queue, cellOf(c), cellOf, result);
      continue;  // the walk goes on at the same index
    }
    ++i;
  }
}

}  // namespace

void CubeController::CubeSorter::Sort(std::vector<Ref<Cube>>& queue, const Cube* root) {
  // One list for every sort (main thread only), swapped with the queue.
  static std::vector<Ref<Cube>> result;
  result.clear();
  result.reserve(std::max(queue.capacity(), kGroupRoom));
  if (root) {
    const auto rounded = [](const Cube* c) { return Utils::RoundToInt(c->transform().position()); };
    SortFrom(queue, rounded(root), rounded, result);
  }
  queue.swap(result);
  result.clear();
}

// --- Recruiting ----------------------------------------------------------------

void CubeController::LookForNewFriends() {
  Cube* leader = leaderCube.Get();
  if (!leader) return;
  const Vec3 p = leader->transform().position();
  for (const Vec3& dir : LookDirs) {
    Cube* cube = MapUtils::GetObj<Cube>(p + dir * kRecruitReach);
    if (!cube || cube == leader || InQueue(friends, cube) || cube->IsFallingOrDead()) continue;
    AddToFriendQueue(cube);
    // The call for help goes once the cube has been heard.
    if (TextBubble* bubble = cube->GetComponentInChildren<TextBubble>(true)) {
      if (MapPoolManager::Exists()) MapPoolManager::Inst()->PoolDestroy(bubble->gameObject());
      else engine::Destroy(bubble->gameObject());
    } else {
      for (engine::GameObject* child : cube->gameObject()->children()) {
        if (child->name().find("HelpMe") != std::string::npos) engine::Destroy(child);
      }
    }
  }
}

void CubeController::AddToFriendQueue(Cube* cube) {
  cube->eventHandler = friendEventHandler;
  cube->allowEnemyCollisionDamage = true;
  friends.push_back(cube);
  AudioManager::Inst()->Play(ResKeeper::Inst()->CubeVoice(cube->spec.resId),
                             engine::Random::Global().Range(0.95f, 1.05f));
  DispatchFriendCountChanged();
}

void CubeController::DispatchFriendCountChanged() {
  int count = 0;
  for (const auto& f : friends) count += f ? 1 : 0;
  EventArgs args{{"count", count}};
  GameEventManager::Inst()->Dispatch(GE::FriendCountChanged, args);
}

// --- Following -----------------------------------------------------------------

void CubeController::FollowLeader(const Vec3& p0) {
  Cube* leader = leaderCube.Get();
  const size_t before = friends.size();
  friends.erase(std::remove_if(friends.begin(), friends.end(), [](const Ref<Cube>& f) { return !f.Alive(); }),
                friends.end());

  // The leader has only just begun its roll: the chain hangs on the cell it leaves.
  std::vector<Ref<Cube>>& chain = chainScratch_;
  chain.clear();
  if (leader) {
    SortFrom(friends, Utils::RoundToInt(p0), [this](const Cube* c) { return CellOf(c); }, chain);
  }
  friends.swap(chain);
  chain.clear();  // keeps its room for the next move

  // Each friend rolls into the cell its predecessor leaves.
  std::vector<IntVec2>& leaving = leavingScratch_;
  leaving.clear();
  for (const auto& f : friends) leaving.push_back(CellOf(f.Get()));
  for (size_t i = 0; i < friends.size(); ++i) {
    const IntVec2 target = i == 0 ? Utils::RoundToInt(p0) : leaving[i - 1];
    if (StepsBetween(leaving[i], target) == 1) MoveFriendCube(friends[i].Get(), target.ToVector3(0.5f));
  }

  if (friends.size() != before) DispatchFriendCountChanged();
}

void CubeController::MoveFriendCube(Cube* cube, const Vec3& nextPos) {
  if (!cube) return;
  const IntVec2 to = Utils::RoundToInt(nextPos);
  const IntVec2 from = CellOf(cube);
  if (Cube::DirOfStep(to - from) == MapDir::None) {
    engine::Log::Warning("[CubeController] MoveFriendCube: " + to.ToString() + " is not next to " + from.ToString());
    return;
  }
  // A second roll on a cube that still rolls would start from wherever it is
  // now and end off the grid: the move waits for the running roll instead.
  if (cube->IsRolling() || QueuedMoveCount(cube) > 0) {
    Course* course = CourseOf(cube);
    if (!course) {
      courses_.push_back(Course{cube, {}, false, {}});
      course = &courses_.back();
    }
    course->queued.push_back(to);
    cube->modifierRollFactor = std::min(cube->modifierRollFactor, kCatchUpRollFactor);
    return;
  }
  StartRoll(cube, Cube::DirOfStep(to - from));
}

void CubeController::OnFriendMoveEnd(Cube* self, const Vec3& fromPos) {
  Map* m = map.Get();
  if (!m || friends.empty() || friends.back().Get() != self) return;
  if (HasMemberSkill(CubeSkill::PlantTrees)) m->PlantTree(Utils::RoundToInt(fromPos));
}

// --- Deaths --------------------------------------------------------------------

void CubeController::OnFriendDeath(Cube* self) {
  if (!self->IsFalling()) {
    if (self->spec.skill == CubeSkill::TimeWarp) AlienWarp(self);
    if (self->spec.skill == CubeSkill::DyingScream) ScreamAt(self);
  }
  friends.erase(std::remove_if(friends.begin(), friends.end(), [self](const Ref<Cube>& f) { return f.Get() == self; }),
                friends.end());
  DispatchFriendCountChanged();
}

void CubeController::OnLeaderDeath(Cube* self) {
  const bool falling = self->IsFalling();
  // A leader that drowns leaves the input alone, so the group rolls on under the next one.
  if (!falling) ClearMove();
  if (!falling) {
    if (self->spec.skill == CubeSkill::TimeWarp) AlienWarp(self);
    if (self->spec.skill == CubeSkill::DyingScream) ScreamAt(self);
  }
  deadLeaderResId = self->spec.resId;
  respawnCell = FindNextSpawnPosition(Utils::RoundToInt(self->transform().position()));
  if (SetNextCubeAsPlayer()) return;

  const IntVec2 cell = respawnCell;
  // Through the deferred-call runner: a run that ends meanwhile cancels the call.
  // A cube of the table is named by its place in it, so the call fits in its
  // function without the heap; any other keeps a copy of its name.
  const std::vector<CubeSpec>& table = CubeSpec::table();
  const auto known = std::find_if(table.begin(), table.end(),
                                  [this](const CubeSpec& s) { return s.resId == deadLeaderResId; });
  if (known != table.end()) {
    const auto index = static_cast<uint32_t>(known - table.begin());
    FuncRunner::Inst()->Run(kEndSessionDelay, [index, cell] {
      GameManager::Inst()->EndGameSession(CubeSpec::table()[index].resId, cell, false);
    });
    return;
  }
  const std::string resId = deadLeaderResId;
  FuncRunner::Inst()->Run(kEndSessionDelay, [resId, cell] {
    GameManager::Inst()->EndGameSession(resId, cell, false);
  });
}

bool CubeController::SetNextCubeAsPlayer() {
  while (!friends.empty()) {
    Ref<Cube> next = friends.front();
    friends.erase(friends.begin());
    Cube* cube = next.Get();
    if (!cube || cube->destroyRequested() || cube->IsFallingOrDead()) continue;
    DispatchFriendCountChanged();
    SetCubeAsLeader(cube);
    return true;
  }
  return false;
}

IntVec2 CubeController::FindNextSpawnPosition(IntVec2 p) {
  Map* m = map.Get();
  if (m) {
    // Straight ahead first, then left, then right.
    for (int row = 1; row <= kSpawnSearchRows; ++row) {
      for (int column : {0, -1, 1}) {
        const IntVec2 cell = p + IntVec2(column, row);
        if ((*m)[cell].tileType == TileType::FLOOR) return cell;
      }
    }
  }
  return p + IntVec2(0, 1);
}

bool CubeController::HasMemberSkill(CubeSkill skill) const { return CountMemberSkill(skill) > 0; }

int CubeController::CountMemberSkill(CubeSkill skill) const {
  int n = 0;
  for (const auto& f : friends) {
    if (const Cube* c = f.Get(); c && c->spec.skill == skill) ++n;
  }
  if (const Cube* leader = leaderCube.Get(); leader && leader->spec.skill == skill) ++n;
  return n;
}

}  // namespace dapple
