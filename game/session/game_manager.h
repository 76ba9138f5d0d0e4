// GameManager: the spine of a run. It prepares a run (map, weather, camera,
// the player's cube, the preview view), starts it, offers one continue when
// the last cube dies, continues or ends the run, and cleans the world up in
// between. Views and gameplay call it; it never decides on its own when a run
// starts or ends.
#pragma once

#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/scene/game_object.h"
#include "game/session/game_session.h"
#include "game/core/singleton.h"
#include "game/map/int_vec2.h"

namespace dapple {

class Map;
class WeatherSystem;
class GameCamera;

class GameManager : public Singleton<GameManager> {
 public:
  void Awake() override;

  void PrepareGameSession(const std::string& cubeResId);
  void StartGameSession();
  engine::GameObject* CreateCube(const std::string& cubeResId);
  void ChangeCube(const std::string& cubeResId);
  void EndGameSession(const std::string& cubeResId, IntVec2 spawnPos, bool forceDirectExit);
  void ContinueSession(const std::string& cubeResId);
  void CleanUpGameState();

  // The current run; replaced by every preparation. Views keep their own reference.
  std::shared_ptr<GameSession> session;

  engine::Ref<engine::GameObject> ROOT;
  engine::Ref<Map> map;
  engine::Ref<WeatherSystem> weather;
  engine::Ref<GameCamera> gameCam;
  bool gameRunning = false;
  engine::Ref<engine::GameObject> playerCube;
  bool triedContinue = false;
  IntVec2 spawnPos{0, 0};

 private:
  void FindWorld();
};

// GameSceneEntry: runs once when the game scene has started.
class GameSceneEntry : public engine::Component {
 public:
  void Start() override;
};

}  // namespace dapple
