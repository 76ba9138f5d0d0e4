// Chest lid moves.
#include "game/actors/chest.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/tween/tween_service.h"

namespace dapple {

// The child is searched for on every call, not cached. The flag limits the warning to one per
// chest, and each lid move then does nothing.
engine::GameObject* Chest::Lid() {
  if (engine::GameObject* lid = gameObject()->Find(kLidName)) return lid;
  if (!reportedNoLid_) {
    reportedNoLid_ = true;
    engine::Log::Warning("Chest '" + gameObject()->name() + "' has no lid \"top\"; it opens without moving");
  }
  return nullptr;
}

void Chest::Open() {
  if (engine::GameObject* lid = Lid()) {
    engine::TweenService::Main().RotateLocalEuler(lid->transform(), engine::Vec3(kOpenDegrees, 0, 0), kLidSeconds);
  }
}

void Chest::OpenBig() {
  if (engine::GameObject* lid = Lid()) {
    engine::TweenService::Main().RotateLocal(lid->transform(), engine::math::AngleAxis(kOpenBigDegrees, engine::math::kRight),
                                             kLidSeconds);
  }
}

void Chest::Close() {
  if (engine::GameObject* lid = Lid()) {
    // The angle passed here is 90 degrees, not zero, so Close and ResetTop do not use the same
    // value.
    engine::TweenService::Main().RotateLocalEuler(lid->transform(), engine::Vec3(kCloseDegrees, 0, 0), kLidSeconds);
  }
}

void Chest::ResetTop() {
  // Sets the identity rotation directly, with no tween, and does not itself end a lid tween still
  // running.
  if (engine::GameObject* lid = Lid()) lid->transform().SetLocalRotation(engine::math::Identity());
}

}  // namespace dapple
