// GameCamera: the rig that follows the leader cube at a fixed offset and a
// fixed downward look, gliding on every physics step; its child camera can
// be shaken for impacts.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/scene/game_object.h"
#include "game/core/singleton.h"

namespace dapple {

class GameCamera : public Singleton<GameCamera> {
 public:
  enum class CameraTrackingStyle { TrackMoveDirection = 0, TrackZ = 1, TrackCameraUp = 2, TrackPlayer = 3 };

  void Init();
  void FocusOnPosition(const engine::Vec3& pos);
  void FocusOnPlayer();
  void Shake();
  void FixedUpdate() override;

  engine::Ref<engine::GameObject> camera;  // the child that the shake moves
  engine::Vec3 offset{3.6f, 12.0f, -11.13f};
  CameraTrackingStyle trackingStyle = CameraTrackingStyle::TrackMoveDirection;
};

}  // namespace dapple
