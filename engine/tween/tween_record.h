// TweenRecord: one slot of the tween pool. Internal to the tween service and
// its handles; game code goes through TweenService and TweenHandle.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_handle.h"

namespace engine {

class Transform;

enum class TweenKind : uint8_t {
  Move,
  MoveLocal,
  MoveAxis,
  MoveLocalAxis,
  Jump,
  JumpLocal,
  Scale,
  ScaleAxis,
  Rotate,
  RotateLocal,
  RotateLocalEuler,
  LookAt,
  ShakePosition,
  PunchScale,
  PunchPosition,
  Value,
  Sequence,
};

enum class TweenValueKind : uint8_t { Float, Vector, Color, Alpha };

enum class SlotState : uint8_t {
  Free,
  Live,
  Killed,  // waiting for release at the end of the current dispatch
};

struct SequenceEntry {
  double start = 0;
  double end = 0;
  uint32_t tween = 0xffffffffu;    // child slot, or none for a callback
  std::function<void()> callback;  // run when the timeline passes `start` going forward
};

struct TweenRecord {
  // Slot bookkeeping.
  uint32_t generation = 0;
  SlotState state = SlotState::Free;
  bool inActiveList = false;
  uint32_t birthTick = 0;
  uint32_t parent = 0xffffffffu;  // owning sequence, or none for a top-level tween

  // Settings.
  TweenKind kind = TweenKind::Move;
  TweenValueKind valueKind = TweenValueKind::Float;
  Ease ease = Ease::OutQuad;
  LoopType loopType = LoopType::Restart;
  RotateMode rotateMode = RotateMode::Fast;
  bool autoKill = true;
  bool unscaled = false;
  bool relative = false;
  bool paused = false;
  int axis = 0;
  int loops = 1;
  float duration = 0;
  float delay = 0;

  // Progress.
  bool started = false;
  bool completed = false;
  double delayElapsed = 0;
  double position = 0;  // seconds played since the start, delay excluded, loops included

  // Target.
  bool hasTarget = false;
  ObjectId target;
  Transform* transform = nullptr;

  // Values: `to` holds the requested end until the start makes it absolute.
  Vec4 from{0};
  Vec4 to{0};
  Quat fromRotation{1, 0, 0, 0};
  Quat toRotation{1, 0, 0, 0};
  Vec3 up{0, 1, 0};
  float jumpPower = 0;
  int jumpCount = 1;
  std::vector<Vec3> path;  // shake and punch offsets, first and last zero
  std::function<Vec4()> getter;
  std::function<void(const Vec4&)> setter;

  // Callbacks.
  std::function<void()> onComplete;
  std::function<void()> onUpdate;
  std::function<void()> onKill;

  // Sequences.
  std::vector<SequenceEntry> entries;  // sorted by start
  double lastEntryStart = 0;
  double timeline = -1;  // timeline time last placed; below 0 before the first placement
  int loopIndex = 0;

  bool IsSequence() const { return kind == TweenKind::Sequence; }
  bool Endless() const { return loops < 0; }
  int LoopCount() const { return loops < 0 ? 1 : (loops == 0 ? 1 : loops); }
  double TotalDuration() const { return static_cast<double>(duration) * LoopCount(); }
  double Span() const { return delay + TotalDuration(); }
};

}  // namespace engine
