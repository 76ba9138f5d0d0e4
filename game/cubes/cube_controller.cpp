// CubeController, leader half: the run's start, the controls, the per-frame
// step that turns presses into leader moves, the refusals of a move and what
// happens when a leader move ends. The cell rules themselves (cutting,
// bridging, crushing) are the map's.
#include "game/cubes/cube_controller.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "game/actors/nail_board.h"
#include "game/core/game_event_manager.h"
#include "game/core/global.h"
#include "game/cubes/game_camera.h"
#include "game/map/map.h"
#include "game/map/map_utils.h"
#include "game/map/res_keeper.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/utils.h"

namespace dapple {

using engine::Vec3;

const std::array<Vec3, 4> CubeController::LookDirs = {WorldDirectionOf(MapDir::North), WorldDirectionOf(MapDir::South),
                                                      WorldDirectionOf(MapDir::West), WorldDirectionOf(MapDir::East)};

// Starts a run from a clean group: queue, courses and booster are emptied first, then the handlers
// are built and the leader is placed. step, controlStarted and the pressed flags keep their
// values, so ClearMove is needed where old input must be dropped.
void CubeController::Init(Map* owner, Cube* playerCube) {
  map = owner;
  friends.clear();
  courses_.clear();
  // Room for a large group from the start: the queue and the following's
  // lists swap and grow together on every move, so recruiting a friend in
  // play allocates nothing here.
  for (auto* list : {&friends, &chainScratch_}) list->reserve(kGroupRoom);
  leavingScratch_.reserve(kGroupRoom);
  screamScratch_.reserve(kScreamRoom);
  reactScratch_.reserve(kGroupRoom);
  courses_.reserve(kGroupRoom);
  if (booster) ForceExpireBooster();
  booster = nullptr;
  boosterSkill = CubeSkill::None;

  // The callbacks hold this Ref and test it on each call, so a cube that reports after the
  // controller is gone reaches nothing.
  const engine::Ref<CubeController> self(this);
  leaderEventHandler = std::make_shared<Cube::EventHandler>();
  leaderEventHandler->OnMoveEnd = [self](Cube* cube, const Vec3& fromPos) {
    if (CubeController* c = self.Get()) c->OnLeaderMoveEnd(cube, fromPos);
  };
  leaderEventHandler->OnGiftPuckup = [self](Cube* cube, IntVec2 cell) {
    if (CubeController* c = self.Get()) c->OnLeaderGiftPickup(cube, cell);
  };
  leaderEventHandler->OnDeath = [self](Cube* cube) {
    if (CubeController* c = self.Get()) c->OnLeaderDeath(cube);
  };

  // Must come after leaderEventHandler is built, because the cube is given the handler that exists
  // at this moment. A null cube is accepted and leaves the run without a leader.
  SetCubeAsLeader(playerCube);
  if (!playerCube) {
    engine::Log::Error("[CubeController] Init without a player cube; the run has no leader");
  } else {
    playerCube->transform().SetPosition(Global::startPos.ToVector3(0.5f));
  }

  friendEventHandler = std::make_shared<Cube::EventHandler>();
  friendEventHandler->OnMoveEnd = [self](Cube* cube, const Vec3& fromPos) {
    if (CubeController* c = self.Get()) c->OnFriendMoveEnd(cube, fromPos);
  };
  friendEventHandler->OnDeath = [self](Cube* cube) {
    if (CubeController* c = self.Get()) c->OnFriendDeath(cube);
  };

  GameCamera::Inst()->FocusOnPlayer();

  // Twins: the partner waits two cells East of the start, to be recruited like any other cube.
  if (playerCube && playerCube->spec.skill == CubeSkill::Twins) {
    // The skill is used up here: leader and partner both go on with None, so the pair is made
    // once.
    playerCube->spec.skill = CubeSkill::None;
    if (engine::GameObject* o = engine::Resources::Instantiate("Cubes/gou02")) {
      if (owner) o->transform().SetParent(&owner->transform(), true);
      o->transform().SetRotation(engine::math::Euler(0, 180, 0));
      o->transform().SetPosition((Global::startPos + IntVec2(2, 0)).ToVector3(0.5f));
      Cube* partner = Utils::EnsureComp<Cube>(o);
      partner->Init(owner, CubeSpec("gou01", "Twins", "", CubeSkill::None));
    }
  }
}

void CubeController::ClearMove() {
  // The pressed flags are left alone, so a side button still held takes effect as soon as control
  // starts again.
  joystickMoveDir = MapDir::None;
  nextTouchExecuted = true;
  controlStarted = false;
}

void CubeController::SetCubeAsLeader(Cube* cube) {
  // Null simply clears the leader. The cube that led before is not touched and keeps its handler.
  leaderCube = cube;
  if (!cube) return;
  cube->allowEnemyCollisionDamage = true;
  cube->eventHandler = leaderEventHandler;
}

// --- Controls ------------------------------------------------------------------

void CubeController::OnLeftDown() {
  controlStarted = true;
  // Holds back the default North move until this press is used. If Left is released while the
  // leader still rolls, no branch in Update applies, so joystickMoveDir stays West and the turn is
  // made when the roll ends.
  nextTouchExecuted = false;
  leftPressed = true;
}

void CubeController::OnLeftUp() { leftPressed = false; }

void CubeController::OnRightDown() {
  controlStarted = true;
  nextTouchExecuted = false;
  rightPressed = true;
}

void CubeController::OnRightUp() { rightPressed = false; }

// Only new leader moves stop. A running roll finishes, and queued friend moves still go on.
void CubeController::OnForwardDown() { controlStarted = !controlStarted; }

// --- Per-frame step ------------------------------------------------------------

void CubeController::Update() {
  // Runs before the early return, so friends finish their queued moves even while the group is
  // halted or has no leader.
  UpdateQueuedMoves();

  Cube* leader = leaderCube.Get();
  if (!leader || !controlStarted) return;

  // Left is tested first, so holding both sides goes West.
  if (leftPressed) {
    joystickMoveDir = MapDir::West;
  } else if (rightPressed) {
    joystickMoveDir = MapDir::East;
  } else if (nextTouchExecuted) {
    joystickMoveDir = MapDir::North;
  }

  int members = 0;
  for (const auto& f : friends) members += f ? 1 : 0;
  // Three friends give 1 - 0.21 = 0.79; six would give 0.58 and are held at 0.6.
  cubeRollFactor = std::max(kMinCubeRollFactor, 1.0f - kFriendRollFactorStep * static_cast<float>(members));

  // The player wants to turn: the running rolls end sooner.
  if (leader->IsRolling() && joystickMoveDir != MapDir::None && joystickMoveDir != leader->moveDirAlt) {
    // Taking the minimum keeps a stronger hurry, such as the catch-up 0.5, and stops the factor
    // from shrinking further on each frame.
    leader->modifierRollFactor = std::min(leader->modifierRollFactor, kTurnHurryFactor);
    for (const auto& f : friends) {
      if (Cube* c = f.Get()) c->modifierRollFactor = std::min(c->modifierRollFactor, kTurnHurryFactor);
    }
  }

  // A promoted leader may still be finishing the moves it had queued as a friend.
  if (!leader->IsIdle() || QueuedMoveCount(leader) > 0) return;
  if (joystickMoveDir == MapDir::None) return;

  // Marked before the move is tried, so a refused turn is used up too and an unheld press gives
  // way to North on the next frame.
  nextTouchExecuted = true;
  // Read before the roll starts: the followers need the place the leader leaves.
  const Vec3 p0 = leader->transform().position();
  if (!MoveLeaderCube(leader, joystickMoveDir)) return;
  FollowLeader(p0);
}

void CubeController::LateUpdate() { UpdateBooster(); }

// The checks have effects and their order counts: a tree is cut or a log laid first, and a cube in
// the way can still refuse the move afterwards. False means that no roll began and the friends
// must stay.
bool CubeController::MoveLeaderCube(Cube* cube, MapDir dir) {
  Map* m = map.Get();
  if (!cube || dir == MapDir::None) return false;
  if (!m) {
    engine::Log::Warning("[CubeController] MoveLeaderCube without a map; the move is refused");
    return false;
  }
  const Vec3 target = cube->transform().position() + WorldDirectionOf(dir);
  const IntVec2 cell = Utils::RoundToInt(target);
  const CubeSkill skill = cube->spec.skill;

  if ((*m)[cell].tileType == TileType::TREE) {
    if (skill == CubeSkill::TreeStomper || boosterSkill == CubeSkill::TreeStomper) {
      m->CutTree(cell);
      AudioManager::Inst()->Play(ResKeeper::LoadClip(ResKeeper::kTreeCutSound));
    } else if (skill != CubeSkill::Ghost) {
      return false;
    }
  }
  if ((skill == CubeSkill::BridgeBuilder || boosterSkill == CubeSkill::BridgeBuilder) &&
      m->IsHollowAt(cell)) {
    m->PutLogInWater(cell);
  }
  // The tile is read again, since cutting or bridging may have changed it.
  if ((*m)[cell].tileType == TileType::TRUNK && skill != CubeSkill::Ghost) return false;
  if (Cube* other = MapUtils::GetObj<Cube>(target); other && other != cube && !other->IsFallingOrDead()) return false;

  StartRoll(cube, dir);
  return true;
}

void CubeController::ReactToTile() {
  if (Cube* leader = leaderCube.Get()) leader->ReactToCurrentTile();
  // A reaction may kill a friend and shorten the queue, so walk a copy (in
  // room kept for it; a reaction that reacted again copies into a list of its own).
  std::vector<engine::Ref<Cube>> nested;
  std::vector<engine::Ref<Cube>>& group = reacting_ ? nested : reactScratch_;
  const bool outer = !reacting_;
  reacting_ = true;
  // Copied after the leader has reacted, so changes its reaction made to the queue are included.
  group.assign(friends.begin(), friends.end());
  for (const auto& f : group) {
    if (Cube* c = f.Get(); c && !c->IsFallingOrDead()) c->ReactToCurrentTile();
  }
  if (outer) {
    // Drops the references but keeps the capacity for the next call.
    group.clear();
    reacting_ = false;
  }
}

void CubeController::OnLeaderMoveEnd(Cube* self, const Vec3& fromPos) {
  Map* m = map.Get();
  const IntVec2 cell = Utils::RoundToInt(self->transform().position());
  const IntVec2 fromCell = Utils::RoundToInt(fromPos);
  if (m) m->ShowMapAt(cell);

  // Tested before step is raised, so the sound plays on every other move, at step 0, 2, 4.
  if (step % 2 == 0) AudioManager::Inst()->Play(ResKeeper::Inst()->CubeStepClip);
  // Only a move to a higher row scores; sideways moves do not.
  if (cell.y > fromCell.y) GameEventManager::Inst()->Dispatch(GE::AddScore);

  LookForNewFriends();

  // The queue is read after recruiting, so a friend that joins on this move already prevents the
  // planting. The tree goes on the cell just left.
  if (m && self->spec.skill == CubeSkill::PlantTrees && friends.empty()) m->PlantTree(fromCell);
  // Crushed before the leader reacts to its cell, so the board cannot hurt it.
  if (m && self->spec.skill == CubeSkill::NailStomper && (*m)[cell].tileType == TileType::NAIL_BOARD) {
    m->CrushNail(cell);
  }

  ++step;

  if (HasMemberSkill(CubeSkill::FistShooter)) {
    // One shooter fires every 4 steps, two every 3, and four or more on every step.
    const int n = std::max(1, CountMemberSkill(CubeSkill::FistShooter));
    if (step % std::max(1, kMaxFistInterval - n) == 0) ShootFist();
  }

  if (controlStarted || !m) return;
  // Halted: when neither side is free the player needs the forward control.
  auto sideFree = [m](IntVec2 side) {
    // Only nail boards and hollow cells count as blocked here; trees and trunks do not.
    return MapUtils::GetObj<NailBoard>(side.ToVector3(0.0f)) == nullptr && !m->IsHollowAt(side);
  };
  if (!sideFree(cell + IntVec2(-1, 0)) && !sideFree(cell + IntVec2(1, 0))) {
    GameEventManager::Inst()->Dispatch(GE::UseMoveForward);
  }
}

// --- Rolls started by the controller -------------------------------------------

void CubeController::StartRoll(Cube* cube, MapDir dir) {
  const IntVec2 from = Utils::RoundToInt(cube->transform().position());
  Course* course = CourseOf(cube);
  if (!course) {
    // Adding a course may move the whole list, so pointers from CourseOf must not be kept across a
    // cube's first roll.
    courses_.push_back(Course{cube, {}, false, {}});
    course = &courses_.back();
  }
  // Recorded before Move, so CellOf can name the destination as soon as the cube is rolling.
  course->rollTarget = from + StepOf(dir);
  course->hasRollTarget = true;
  cube->Move(dir);
}

CubeController::Course* CubeController::CourseOf(const Cube* cube) {
  for (Course& c : courses_) {
    if (c.cube.Get() == cube) return &c;
  }
  return nullptr;
}

const CubeController::Course* CubeController::CourseOf(const Cube* cube) const {
  for (const Course& c : courses_) {
    if (c.cube.Get() == cube) return &c;
  }
  return nullptr;
}

IntVec2 CubeController::CellOf(const Cube* cube) const {
  if (const Course* c = CourseOf(cube)) {
    // The last queued cell wins over the roll: a cube rolling to (2,4) with (2,5) and (3,5) queued
    // counts as being in (3,5).
    if (!c->queued.empty()) return c->queued.back();
    // The target stays in the course after the roll ends, so it is used only while the cube rolls.
    if (c->hasRollTarget && cube->IsRolling()) return c->rollTarget;
  }
  return Utils::RoundToInt(cube->transform().position());
}

size_t CubeController::QueuedMoveCount(const Cube* cube) const {
  const Course* c = CourseOf(cube);
  return c ? c->queued.size() : 0;
}

void CubeController::UpdateQueuedMoves() {
  for (size_t i = 0; i < courses_.size();) {
    Course& course = courses_[i];
    Cube* cube = course.cube.Get();
    // A course ends when its cube is gone, falling or dead, or stands idle with nothing queued.
    // The index stays put after the erase, as the next course slides into its place.
    if (!cube || cube->destroyRequested() || cube->IsFallingOrDead() ||
        (course.queued.empty() && !cube->IsRolling())) {
      courses_.erase(courses_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (!course.queued.empty() && cube->IsIdle()) {
      const IntVec2 next = course.queued.front();
      course.queued.erase(course.queued.begin());
      // From (2,3) to a queued (3,3) the step is (1,0), which is East. A longer or zero step gives
      // None.
      const MapDir dir = Cube::DirOfStep(next - Utils::RoundToInt(cube->transform().position()));
      if (dir == MapDir::None) {
        engine::Log::Warning("[CubeController] a queued move of '" + cube->spec.resId + "' is not one step; dropped");
        // The later cells lead on from the one that failed, so the whole queue goes.
        course.queued.clear();
      } else {
        StartRoll(cube, dir);  // may not reallocate: the course exists
      }
    }
    // Behind the group: hurry until the queue is worked off.
    if (!courses_[i].queued.empty()) cube->modifierRollFactor = std::min(cube->modifierRollFactor, kCatchUpRollFactor);
    ++i;
  }
}

}  // namespace dapple
