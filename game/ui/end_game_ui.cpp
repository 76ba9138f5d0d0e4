#include "game/ui/end_game_ui.h"

#include <string>

#include "engine/core/log.h"
#include "engine/l10n/localization.h"
#include "game/session/game_session.h"
#include "game/data/player_data.h"
#include "game/ui/loading_ui.h"
#include "game/ui/ui_manager.h"

namespace dapple {

void EndGameUI::Init(std::shared_ptr<GameSession> runSession) {
  session = std::move(runSession);
  PlayerData* profile = PlayerData::Inst();
  if (session) {
    profile->AddSessionResult(*session);
  } else {
    engine::Log::Warning("[EndGameUI] Init without a session; nothing recorded");
  }
  const int score = session ? session->score : 0;
  const int best = session ? session->prevHighestScore : profile->highestScore.val();
  SetLabel(highestScore.Get(), engine::Localization::Main().Format("top_score", best));
  SetLabel(finalScore.Get(), std::to_string(score));
  SetLabel(finalCoin.Get(), std::to_string(profile->coinCount.val()));
}

void EndGameUI::OnClickPlay() { UIManager::Inst()->PushView<LoadingUI>(UIPushFlags::NONE); }

bool EndGameUI::HandleClick(std::string_view handler, int /*argument*/) {
  if (handler == "OnClickPlay") OnClickPlay();
  else if (handler == "OnClickLeaderboard") OnClickLeaderboard();
  else return false;
  return true;
}

}  // namespace dapple
