/*
 * The rig is kept at an offset from the leader cube: the Focus methods jump there at once, while
 * FixedUpdate glides towards a point that depends on the tracking style. Init sets the angle, and
 * later moves change only the position. Shake works on the child camera, so it does not compete
 * with the glide for the rig's position.
 */
#include "game/cubes/game_camera.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/tween/tween_service.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_controller.h"

namespace dapple {

using engine::Vec3;

void GameCamera::Init() {
  offset = Vec3(3.6f, 12.0f, -11.13f);
  // Tilted 40 degrees down, turned 17 degrees to the left of North.
  transform().SetRotation(engine::math::Euler(40, 343, 0));
}

void GameCamera::FocusOnPosition(const Vec3& pos) { transform().SetPosition(offset + pos); }

void GameCamera::FocusOnPlayer() {
  Cube* leader = CubeController::Inst()->leaderCube.Get();
  if (!leader) return;
  Vec3 p = leader->transform().position();
  p.y = 0;
  FocusOnPosition(p);
}

void GameCamera::Shake() {
  engine::GameObject* cam = camera.Get();
  if (!cam) return;
  // No shake along the camera's depth axis.
  engine::TweenService::Main().ShakePosition(cam->transform(), 0.2f, Vec3(0.8f, 0.8f, 0.0f), 10, 90.0f, true);
}

void GameCamera::FixedUpdate() {
  if (!CubeController::Exists()) return;
  Cube* leader = CubeController::Inst()->leaderCube.Get();
  if (!leader) return;
  const float dt = engine::Time::fixedDeltaTime();
  const Vec3 leaderPos = leader->transform().position();
  // The leader's own height is replaced by a constant, so a cube that falls or hops does not pull
  // the camera up or down.
  const Vec3 base = offset + Vec3(leaderPos.x, 0.5f, leaderPos.z);
  Vec3 target = base;
  float blend = dt * 3.0f;
  switch (trackingStyle) {
    case CameraTrackingStyle::TrackMoveDirection:
      target = base + 2.0f * leader->moveDir;
      blend = dt * 3.0f;
      break;
    case CameraTrackingStyle::TrackZ:
      target = base + 2.0f * Vec3(0, 0, 1);
      blend = dt * 6.0f;
      break;
    case CameraTrackingStyle::TrackCameraUp: {
      Vec3 up = transform().up();
      // Flattened but not normalised: at a 40 degree tilt about 0.64 of the vector remains, so the
      // lead is about 3.2 units, not 5.
      up.y = 0;
      target = base + 5.0f * up;
      blend = dt * 6.0f;
      break;
    }
    case CameraTrackingStyle::TrackPlayer:
      target = base;
      blend = dt * 4.0f;
      break;
  }
  const Vec3 p = transform().position();
  // Each step covers a share of the remaining distance, 6% for a 0.02 s step at rate 3. The cap at
  // 1 stops a long step from overshooting the target.
  transform().SetPosition(p + (target - p) * std::min(blend, 1.0f));
}

}  // namespace dapple
