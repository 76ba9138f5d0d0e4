// Cube: one cube character on the map (the leader, a friend, or a cube
// waiting to be recruited). It moves only by rolling over a bottom edge onto
// a neighbouring cell, reports to its owner through EventHandler, reacts to
// the cell it stands on and to trigger contacts, and runs the Shooter and
// Quantum skill timers. The controller decides when and where it rolls.
//
// Split by concern: cube.cpp (set-up, rolling, falling, the per-frame step),
// cube_reactions.cpp (cells, damage, death, contacts).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "engine/scene/game_object.h"
#include "engine/tween/animation_curve.h"
#include "engine/tween/tween_handle.h"
#include "game/actors/actor.h"
#include "game/cubes/cube_spec.h"
#include "game/cubes/cube_state.h"
#include "game/map/int_vec2.h"
#include "game/map/map_dir.h"

namespace engine {
class Collider;
class Material;
class MeshRenderer;
}  // namespace engine

namespace dapple {

class BulletStraight;
class Map;

class Cube : public Actor {
 public:
  // The owner's callbacks. The controller shares one handler among the
  // leader and one among all friends; an empty slot is simply not called.
  struct EventHandler {
    std::function<void(Cube*)> OnDeath;      // died, or started to fall
    std::function<void(Cube*)> OnIdle;       // end of every roll
    std::function<void(Cube*)> OnMoveBegin;  // start of every roll
    std::function<void(Cube*, const engine::Vec3& fromPos)> OnMoveEnd;
    std::function<void(Cube*)> OnHurt;
    std::function<void(Cube*, IntVec2 cell)> OnGiftPuckup;  // stands on a chest
    std::function<void(Cube*, engine::Collider& other)> OnAnyTriggerEnter;
  };

  // --- Tuning ----------------------------------------------------------------
  static constexpr float kDefaultRollDuration = 0.25f;  // seconds per roll at base speed
  static constexpr float kRollDegrees = 90.0f;          // one roll turns the body a quarter
  static constexpr float kHurryFollow = 0.4f;           // share of the hurry factor caught up per frame
  static constexpr float kFastMoverFactor = 0.8f;       // roll duration while the group has FastMover
  static constexpr float kShooterInterval = 1.0f;       // seconds between arrows
  static constexpr float kArrowSpeed = 8.0f;            // units per second
  static constexpr float kArrowLifetime = 4.0f;         // seconds
  static constexpr float kArrowHeight = 0.5f;
  static constexpr float kQuantumRecovery = 5.0f;  // seconds until the lost hit point returns
  static constexpr float kRippleHeight = 0.1f;
  static constexpr float kEffectHeight = 0.411f;  // hit and death effects
  static constexpr float kHurtFlashSeconds = 0.05f;
  static constexpr float kSinkDepth = -1.0f;       // a falling cube sinks this low...
  static constexpr float kFloatHeight = -0.5f;     // ...then surfaces to float here
  static constexpr float kFallStepSeconds = 0.4f;  // each of the two
  static constexpr float kBreathScale = 1.1f;      // the anchor's idle squash, height
  static constexpr float kBreathSeconds = 0.25f;   // each half of it
  static constexpr const char* kRollTag = "CubeRoll";

  // --- Class-wide tables -----------------------------------------------------
  // Inline, so tables of other classes built from them at start-up see them filled.
  // Unit vector of each direction (None is zero).
  static inline const std::unordered_map<MapDir, engine::Vec3> DirectionTable{{MapDir::None, {0, 0, 0}},
                                                                              {MapDir::North, {0, 0, 1}},
                                                                              {MapDir::South, {0, 0, -1}},
                                                                              {MapDir::West, {-1, 0, 0}},
                                                                              {MapDir::East, {1, 0, 0}}};
  // Direction of each cell offset of length one.
  static inline const std::unordered_map<IntVec2, MapDir> VecToMapDirTable{
      {{0, 1}, MapDir::North}, {{0, -1}, MapDir::South}, {{-1, 0}, MapDir::West}, {{1, 0}, MapDir::East}};
  // Height of the centre of a unit box rolling over its edge, over the roll's
  // progress 0..1: 0.5 at rest, the half-diagonal half-way. Built by InitLinearCurve.
  static inline engine::AnimationCurve linearCurveY;
  static void InitLinearCurve();
  // The direction of a cell offset; None when it is not one step.
  static MapDir DirOfStep(IntVec2 step);
  // Where rolls run: the deferred-call runner's scheduler, so the end of a run
  // stops them with everything else; each roll is owned by its cube.
  static engine::RoutineScheduler& RollScheduler();

  Cube();

  // --- Set-up and moves (cube.cpp) -------------------------------------------
  void Init(Map* owner, const CubeSpec& cubeSpec);
  // The roll; the caller starts it (Move does, on RollScheduler with this cube as owner).
  engine::Routine Roll(MapDir dir);
  // Starts Roll(dir) and keeps its handle in coroRoll.
  void Move(MapDir dir);
  // Sinks into a hollow cell and stays as a floating corpse.
  void Fall();
  void Update() override;
  void OnDestroy() override;

  // --- Cells, damage and contacts (cube_reactions.cpp) -----------------------
  void ReactToCurrentTile();
  void PickFlower(IntVec2 coords);
  void Hurt(int damage);
  void SetHurting(float duration);
  void SetNotHurting();
  void Die();
  // Removes the cube and its effects (the death effect removes itself once played).
  void DestroySelf();
  void OnTriggerEnter(engine::Collider& other) override;

  // --- Queries ---------------------------------------------------------------
  CubeSkill skill() const { return spec.skill; }
  bool IsIdle() const { return state == CubeState::Idle; }
  bool IsRolling() const { return state == CubeState::Rolling; }
  bool IsFalling() const { return state == CubeState::Falling; }
  bool IsDead() const { return state == CubeState::Dead; }
  bool IsFallingOrDead() const { return IsFalling() || IsDead(); }

  // --- Fields ----------------------------------------------------------------
  CubeState state = CubeState::Idle;
  CubeSpec spec;  // the cube's own copy of its catalog entry
  int maxHp = 1;
  int hp = 1;
  float rollDuration = kDefaultRollDuration;  // templates may set another
  float rollFactor = 1.0f;                    // fixed at the start of each roll
  float modifierRollFactor = 1.0f;            // lowered by the controller to hurry a roll; back to 1 after it
  engine::Vec3 moveDir{0, 0, 1};              // unit vector of the current or last roll
  MapDir moveDirAlt = MapDir::None;           // direction of the current roll
  std::shared_ptr<EventHandler> eventHandler;
  engine::Ref<engine::GameObject> deathParticle;
  engine::Ref<engine::GameObject> waterParticle;
  engine::Ref<engine::GameObject> hitParticle;
  engine::Ref<engine::GameObject> grassParticle;
  engine::Ref<engine::Material> defaultMaterial;
  bool isHurting = false;
  engine::Ref<engine::GameObject> anchor;
  engine::Ref<engine::GameObject> view;  // the visible body; rolls turn only this
  engine::Ref<engine::MeshRenderer> cubeRenderer;
  engine::Ref<Map> map;
  engine::RoutineHandle coroRoll;
  float shooterTimer = 0;
  bool inQuantumState = false;
  float quantumTimer = 0;
  engine::Ref<engine::GameObject> quantumRipple;
  bool allowEnemyCollisionDamage = false;  // true once the cube leads or follows

 private:
  // Raising the handler's slots; each does nothing when the slot is empty.
  void OnDeath();
  void OnIdle();
  void OnMoveBegin();
  void OnMoveEnd(const engine::Vec3& fromPos);
  void OnHurt();
  void OnGiftPickup(IntVec2 cell);
  void OnAnyTriggerEnter(engine::Collider& other);

  static void PlayEffectAt(const engine::Ref<engine::GameObject>& effect, const engine::Vec3& position);
  static void StopEffect(const engine::Ref<engine::GameObject>& effect);
  // One effect template instantiated under the map and kept for replays.
  engine::GameObject* MakeEffect(const std::string& path, bool looping);
  // Back to its pool when it came from one, else destroyed.
  static void ReleaseEffect(engine::GameObject* effect);
  static bool IsPooledEffect(const engine::GameObject* effect);
  // Leaves the death effect to finish on its own (its pool's timer or its own removal).
  void HandOverDeathEffect();
  void StopRoll();
  void StepShooter(float dt);
  void StepQuantum(float dt);
  void ContactWithCreature(Actor& actor);
  void ContactWithBullet(BulletStraight& bullet);

  engine::TweenHandle breathing_;
  engine::SequenceHandle sinking_;
  engine::RoutineHandle hurtRevert_;
  uint32_t rollSerial_ = 0;  // tells a roll that another one has replaced it
  // The nail board that already hurt the cube during its current stay on that
  // cell; cleared when a roll begins, so a board hurts once per arrival.
  std::optional<IntVec2> hurtByNailAt_;
};

}  // namespace dapple
