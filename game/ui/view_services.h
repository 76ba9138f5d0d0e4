// ViewServices: what the screens ask of the rest of the game, in one place.
// Every entry starts out calling the real thing (the game manager, the map
// pools, the resource caches, the audio manager, the application); tests put
// their own in and call Reset afterwards. Entries whose owners do not exist
// yet (the store facade for reward videos) answer with a safe fallback.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/routine/routine.h"
#include "game/map/int_vec2.h"

namespace dapple {

class GameSession;

struct ViewServices {
  // Game manager.
  std::function<void()> cleanUpGameState;
  std::function<void(const std::string& cubeResId)> prepareGameSession;
  std::function<void()> startGameSession;
  std::function<void(const std::string& cubeResId)> changeCube;
  std::function<void(const std::string& cubeResId)> continueSession;
  std::function<void(const std::string& cubeResId, IntVec2 spawnPos, bool forceDirectExit)> endGameSession;
  std::function<std::shared_ptr<GameSession>()> currentSession;

  // Loading: free cached resources nobody holds; warm the map's object pools (a routine run to its end).
  std::function<void()> releaseMemory;
  std::function<engine::Routine()> warmMapPools;

  // Music of a run.
  std::function<void()> startMusic;

  // Reward videos belong to the store facade. Until it exists no video is
  // ever ready, so the offers that need one stay hidden.
  std::function<bool(const std::string& placement)> isRewardVideoReady;
  std::function<void(const std::string& placement, std::function<void(bool success)> done)> showRewardVideo;

  // Leaving the application (the back key on the preview).
  std::function<void()> quitApplication;

  static ViewServices& Main();
  // Puts every entry back to the real game.
  static void Reset();
};

}  // namespace dapple
