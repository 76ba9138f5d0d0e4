/*
 * Key edges become presses and releases on the cube controller, once per frame. Presses are passed
 * on only during a run, releases at any time. Within a frame the order is releases owed from the
 * last frame, then new presses, then new releases.
 */
#include "game/cubes/desktop_controls.h"

#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "game/session/game_manager.h"
#include "game/cubes/cube_controller.h"

namespace dapple {

using engine::Input;
using engine::Key;

void DesktopControls::Update() {
  // The steering buttons exist only while a run is played.
  if (!gameManager_) {
    if (engine::Scene* scene = gameObject()->scene()) gameManager_ = scene->FindObjectOfType<GameManager>(true);
  }
  const bool playing = gameManager_ && gameManager_->gameRunning;
  const bool anyDown = Input::GetKeyDown(Key::Left) || Input::GetKeyDown(Key::Right) || Input::GetKeyDown(Key::Forward);
  const bool anyUp = Input::GetKeyUp(Key::Left) || Input::GetKeyUp(Key::Right) || Input::GetKeyUp(Key::Forward);
  // Frames with nothing to deliver end here, before the controller is fetched.
  if (!anyUp && !(playing && anyDown) && !releaseLeft_ && !releaseRight_) return;
  CubeController* controller = CubeController::Inst();

  // Owed releases go first, so they cannot cancel a fresh press of the same key in this frame.
  if (releaseLeft_) controller->OnLeftUp();
  if (releaseRight_) controller->OnRightUp();
  releaseLeft_ = releaseRight_ = false;

  if (playing) {
    if (Input::GetKeyDown(Key::Left)) controller->OnLeftDown();
    if (Input::GetKeyDown(Key::Right)) controller->OnRightDown();
    if (Input::GetKeyDown(Key::Forward)) controller->OnForwardDown();
  }
  // Releases always go through, so a key let go after the run leaves nothing held.
  if (Input::GetKeyUp(Key::Left)) {
    // The press was sent just above, so its release waits a frame. Outside a run no press was sent
    // and the release can go at once.
    if (playing && Input::GetKeyDown(Key::Left)) releaseLeft_ = true;
    else controller->OnLeftUp();
  }
  if (Input::GetKeyUp(Key::Right)) {
    if (playing && Input::GetKeyDown(Key::Right)) releaseRight_ = true;
    else controller->OnRightUp();
  }
  if (Input::GetKeyUp(Key::Forward)) controller->OnForwardUp();
}

}  // namespace dapple
