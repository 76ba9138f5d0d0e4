// CubeController: owns the leader cube, the friend queue and the carried
// booster, and turns the player's presses into leader moves. The leader half
// (input, the per-frame step, leader moves and their end) is in
// cube_controller.cpp; recruiting, the following queue and the hand-over on
// death in cube_controller_friends.cpp; the skills the group applies (warp,
// scream, chests, boosters) in cube_controller_skills.cpp.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "engine/scene/game_object.h"
#include "game/core/singleton.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_spec.h"
#include "game/map/int_vec2.h"
#include "game/map/map_dir.h"

namespace dapple {

class Booster;
class Map;

class CubeController : public Singleton<CubeController> {
 public:
  // --- Tuning ----------------------------------------------------------------
  static constexpr float kFriendRollFactorStep = 0.07f;  // each friend shortens rolls by 7 %...
  static constexpr float kMinCubeRollFactor = 0.6f;      // ...down to 60 % of the base duration
  static constexpr float kTurnHurryFactor = 0.75f;       // running rolls hurry when the player turns
  // A friend that still rolls when its next move comes (a slower template)
  // queues the move and hurries until it has caught up.
  static constexpr float kCatchUpRollFactor = 0.5f;
  static constexpr size_t kGroupRoom = 64;  // cubes in a group the lists have room for from the start
  // Actors alive at once a scream looks through (see DyingScream).
  static constexpr size_t kScreamRoom = 1024;
  static constexpr float kRecruitReach = 1.1f;           // cells from the leader to look for friends
  static constexpr float kEndSessionDelay = 1.0f;        // seconds from the last death to the end of the run
  static constexpr int kMaxFistInterval = 5;             // a fist every max(1, 5 - n) steps
  static constexpr float kFistSpeed = 8.0f;             // units per second
  static constexpr int kFistLifetime = 6;             // seconds
  static constexpr int kAlienWarpTries = 20;
  static constexpr int kSpawnSearchRows = 29;

  // North, South, West and East, in that order (recruiting looks this way).
  static const std::array<engine::Vec3, 4> LookDirs;

  // --- Fields ----------------------------------------------------------------
  engine::Ref<Map> map;
  std::vector<engine::Ref<Cube>> friends;  // the queue; the first follows the leader
  engine::Ref<Cube> leaderCube;            // the leader ("leader")
  std::shared_ptr<Cube::EventHandler> leaderEventHandler;
  std::shared_ptr<Cube::EventHandler> friendEventHandler;
  float stageRollFactor = 1.0f;  // written by the map every frame
  float cubeRollFactor = 1.0f;   // from the group's size, every frame
  float timeRollFactor = 1.0f;
  engine::Ref<Booster> booster;
  CubeSkill boosterSkill = CubeSkill::None;
  int step = 0;                  // finished leader moves since the controller was made
  bool controlStarted = false;
  MapDir joystickMoveDir = MapDir::None;
  bool leftPressed = false;
  bool rightPressed = false;
  bool nextTouchExecuted = true;

  bool isControlStarted() const { return controlStarted; }

  // --- Run and input (cube_controller.cpp) -------------------------------------
  // Takes `cube` as the leader of a new run on `map` and puts it on the start cell.
  void Init(Map* owner, Cube* playerCube);
  // Forgets pending presses: the leader waits for the next input.
  void ClearMove();
  void SetCubeAsLeader(Cube* cube);

  void OnLeftDown();
  void OnLeftUp();
  void OnRightDown();
  void OnRightUp();
  // Halts a moving group; starts a halted or waiting one.
  void OnForwardDown();
  void OnForwardUp() {}

  void Update() override;
  void LateUpdate() override;

  // Starts a roll of `cube` in `dir` unless a tree, a trunk or a living cube
  // is in the way; cuts trees and bridges water for the skills that do so.
  bool MoveLeaderCube(Cube* cube, MapDir dir);
  // The leader, then every friend, reacts to its cell.
  void ReactToTile();
  void OnLeaderMoveEnd(Cube* self, const engine::Vec3& fromPos);

  // --- Friends (cube_controller_friends.cpp) -----------------------------------
  void LookForNewFriends();
  void AddToFriendQueue(Cube* cube);
  void DispatchFriendCountChanged();
  // Rolls `cube` towards the cell of nextPos; a cube still rolling queues the move.
  void MoveFriendCube(Cube* cube, const engine::Vec3& nextPos);
  void OnFriendMoveEnd(Cube* self, const engine::Vec3& fromPos);
  void OnFriendDeath(Cube* self);
  void OnLeaderDeath(Cube* self);
  // Promotes the first friend to leader; false when there is none.
  bool SetNextCubeAsPlayer();
  // The cell on which a continued run puts its new leader.
  IntVec2 FindNextSpawnPosition(IntVec2 p);
  bool HasMemberSkill(CubeSkill skill) const;
  int CountMemberSkill(CubeSkill skill) const;
  // The cell a cube is in, or is committed to: the end of its queued moves,
  // else the end of the roll it runs, else its rounded position.
  IntVec2 CellOf(const Cube* cube) const;
  // Moves queued for a cube still rolling.
  size_t QueuedMoveCount(const Cube* cube) const;

  // Rebuilds a queue as a chain of adjacent cubes starting at the root.
  class CubeSorter {
   public:
    static void Sort(std::vector<engine::Ref<Cube>>& queue, const Cube* root);
  };

  // --- Skills and boosters (cube_controller_skills.cpp) -----------------------
  void OnBoosterPickup(Cube* self, Booster* newBooster);
  void OnBoosterExpired();
  void OnLeaderGiftPickup(Cube* self, IntVec2 tileCoords);
  // A waiting alien appears ahead when a cube with TimeWarp dies.
  void AlienWarp(Cube* self);
  std::optional<IntVec2> FindAlienWarpPosition(IntVec2 p);
  // Every enemy on the map dies (the lion's skill and a continued run).
  void DyingScream();
  // The lion's shock wave at the cube, then the scream.
  void ScreamAt(Cube* self);
  // A fist flies North from the leader.
  void ShootFist();

  // --- Leader-death record, kept for the deferred end of the run --------------
  std::string deadLeaderResId;
  IntVec2 respawnCell{0, 0};
  // Fists shot since the controller was made (tests count the cadence).
  int fistsShot = 0;

 private:
  void FollowLeader(const engine::Vec3& p0);
  void UpdateQueuedMoves();
  void StartRoll(Cube* cube, MapDir dir);
  void UpdateBooster();
  void ForceExpireBooster();

  // Where each cube rolled by the controller is going, and the moves it still has to make.
  struct Course {
    engine::Ref<Cube> cube;
    IntVec2 rollTarget{0, 0};
    bool hasRollTarget = false;
    std::vector<IntVec2> queued;
  };
  Course* CourseOf(const Cube* cube);
  const Course* CourseOf(const Cube* cube) const;
  std::vector<Course> courses_;
  // Reused by FollowLeader on every leader move, so following allocates nothing.
  std::vector<engine::Ref<Cube>> chainScratch_;
  std::vector<IntVec2> leavingScratch_;
  // The actors a scream reaches, gathered into room kept from the start.
  std::vector<Actor*> screamScratch_;
  bool screaming_ = false;
  // The group as it stood when a tile's reaction began (see ReactToTile).
  std::vector<engine::Ref<Cube>> reactScratch_;
  bool reacting_ = false;
};

}  // namespace dapple
