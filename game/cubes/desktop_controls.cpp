#include "game/cubes/desktop_controls.h"

#include "engine/input/input.h"
#include "game/core/game_manager.h"
#include "game/cubes/cube_controller.h"

namespace dapple {

using engine::Input;
using engine::Key;

void DesktopControls::Update() {
  // The steering buttons exist only while a run is played.
  const bool playing = GameManager::Exists() && GameManager::Inst()->gameRunning;
  const bool anyDown = Input::GetKeyDown(Key::Left) || Input::GetKeyDown(Key::Right) || Input::GetKeyDown(Key::Forward);
  const bool anyUp = Input::GetKeyUp(Key::Left) || Input::GetKeyUp(Key::Right) || Input::GetKeyUp(Key::Forward);
  if (!anyUp && !(playing && anyDown)) return;
  CubeController* controller = CubeController::Inst();
  // Presses before releases: a tap that went down and up within one frame still counts.
  if (playing) {
    if (Input::GetKeyDown(Key::Left)) controller->OnLeftDown();
    if (Input::GetKeyDown(Key::Right)) controller->OnRightDown();
    if (Input::GetKeyDown(Key::Forward)) controller->OnForwardDown();
  }
  // Releases always go through, so a key let go after the run leaves nothing held.
  if (Input::GetKeyUp(Key::Left)) controller->OnLeftUp();
  if (Input::GetKeyUp(Key::Right)) controller->OnRightUp();
  if (Input::GetKeyUp(Key::Forward)) controller->OnForwardUp();
}

}  // namespace dapple
