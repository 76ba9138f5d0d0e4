#include "game/ui/in_game_ui.h"

#include <string>

#include "game/core/game_event_manager.h"
#include "game/session/game_session.h"
#include "game/data/player_data.h"
#include "game/ui/view_services.h"

namespace dapple {

void InGameUI::Init(std::shared_ptr<GameSession> runSession) {
  session = std::move(runSession);
  UpdateCoin();
  UpdateScore();
  UpdateKeyCount();
}

engine::Routine InGameUI::OnStackPushAnimated() {
  SetScoreEffect(1);
  Subscribe();
  co_await engine::NextFrame();
}

void InGameUI::Subscribe() {
  // The bus is cleared when the next run is prepared, so nothing unsubscribes;
  // the weak reference covers a view destroyed before that.
  GameEventManager* bus = GameEventManager::Inst();
  const engine::Ref<InGameUI> self(this);
  bus->Subscribe(GE::ChangeCoin, {this, "AddCoin", [self](const EventArgs* a) {
                                    if (InGameUI* v = self.Get()) v->AddCoin(a ? a->Get<int>("deltaCount") : 0);
                                  }});
  bus->Subscribe(GE::AddScore, {this, "AddScore", [self](const EventArgs*) {
                                  if (InGameUI* v = self.Get()) v->AddScore(1);
                                }});
  bus->Subscribe(GE::FriendCountChanged, {this, "SetScoreEffect", [self](const EventArgs* a) {
                                            if (InGameUI* v = self.Get()) v->SetScoreEffect((a ? a->Get<int>("count") : 0) + 1);
                                          }});
  bus->Subscribe(GE::KeyCountChanged, {this, "UpdateKeyCount", [self](const EventArgs*) {
                                         if (InGameUI* v = self.Get()) v->UpdateKeyCount();
                                       }});
}

void InGameUI::UpdateCoin() { SetLabel(coinText.Get(), std::to_string(PlayerData::Inst()->coinCount.val())); }

void InGameUI::UpdateScore() { SetLabel(scoreText.Get(), std::to_string(session ? session->score : 0)); }

void InGameUI::UpdateKeyCount() { SetLabel(keyText.Get(), std::to_string(session ? session->keyCount() : 0)); }

void InGameUI::AddCoin(int count) {
  PlayerData::Inst()->AddCoins(count, /*duringRun=*/true);
  UpdateCoin();
}

void InGameUI::AddScore(int count) {
  if (session) session->score += count * scoreFactor;
  UpdateScore();
}

void InGameUI::OnClickPause() {
  // Until the pause dialog exists, pausing leaves the run at once (as its exit button will).
  ViewServices& services = ViewServices::Main();
  if (services.endGameSession) services.endGameSession(PlayerData::Inst()->activeCubeResId.val(), IntVec2{0, 0}, true);
}

bool InGameUI::HandleClick(std::string_view handler, int /*argument*/) {
  if (handler == "OnClickPause") OnClickPause();
  else return false;
  return true;
}

}  // namespace dapple
