/*
 * Keeps a run's counters, passing coins straight through to the profile and announcing key
 * changes.
 */
#include "game/session/game_session.h"

#include "game/core/game_event_manager.h"
#include "game/data/player_data.h"

namespace dapple {

GameSession::GameSession() : prevHighestScore(PlayerData::Inst()->highestScore.val()) {}

void GameSession::setKeyCount(int value) {
  if (value == keyCount_) return;
  // Stored before the dispatch, so a listener that reads keyCount() gets the new value.
  keyCount_ = value;
  GameEventManager::Inst()->Dispatch(GE::KeyCountChanged);
}

int GameSession::coinCount() const { return PlayerData::Inst()->coinCount.val(); }

void GameSession::setCoinCount(int value) { PlayerData::Inst()->coinCount.set(value); }

}  // namespace dapple
