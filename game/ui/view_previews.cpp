/*
 * Keeps a table of named screen openers and runs one of them once the game is ready.
 * ViewPreviewer::Update waits until a PreviewUI is on top, installs the sample services, calls the
 * entry's opener and then counts frames until settled() holds. The openers share the live
 * UIManager, PlayerData and ViewServices, so what they set stays set afterwards. The sample
 * profile is separate: Update does not apply it.
 */
#include "game/ui/view_previews.h"

#include "engine/core/log.h"
#include "game/cubes/cube_spec.h"
#include "game/data/player_data.h"
#include "game/session/game_session.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_stack.h"
#include "game/ui/view_services.h"
#include "game/ui/views.h"

namespace dapple {

namespace {

// Reuses the running session when there is one, overwriting its scores, and otherwise makes a new
// one. The score of 57 stays below the previous best of 84, so the sample is not a new record.
std::shared_ptr<GameSession> SampleSession() {
  ViewServices& services = ViewServices::Main();
  std::shared_ptr<GameSession> session = services.currentSession ? services.currentSession() : nullptr;
  if (!session) session = std::make_shared<GameSession>();
  session->score = 57;
  session->prevHighestScore = 84;
  return session;
}

// Entries without a number of their own take the default of 150 settle frames.
std::vector<ViewPreview> Defaults() {
  std::vector<ViewPreview> t;
  t.push_back({"Preview", [] {
                 // With a sample video ready the trial offer can show; it is a coin toss, so try a few times.
                 UIManager* ui = UIManager::Inst();
                 // Each round clears the stack and pushes a new PreviewUI, stopping at the first
                 // with an active banner. With even odds, 16 misses in a row happen about once in
                 // 65536 tries; the last view then stays without the offer.
                 for (int i = 0; i < 16; ++i) {
                   ui->PopAllViews();
                   PreviewUI* view = ui->PushView<PreviewUI>(UIPushFlags::NONE);
                   if (view && view->trialCubeBanner.Get() && view->trialCubeBanner->activeSelf()) break;
                 }
               }});
  // The loading view goes on to a new preview by itself within half a second.
  t.push_back({"Loading", [] { UIManager::Inst()->PushView<LoadingUI>(UIPushFlags::NONE); }, 12});
  t.push_back({"Continue", [] {
                 ViewServices& s = ViewServices::Main();
                 UIManager::Inst()->PopAllViews();
                 // The session is started before the view is pushed, and Init follows the push
                 // because OnStackPush has already run when PushView returns.
                 if (s.startGameSession) s.startGameSession();
                 if (ContinueUI* view = UIManager::Inst()->PushView<ContinueUI>(UIPushFlags::NONE))
                   view->Init(PlayerData::Inst()->activeCubeResId.val());
               }});
  // Too few coins for the continue: why, and the coin packs.
  t.push_back({"ContinueShort", [] {
                 ViewServices& s = ViewServices::Main();
                 UIManager::Inst()->PopAllViews();
                 if (s.startGameSession) s.startGameSession();
                 // The balance is set before the view exists, so both its set-up and the
                 // OnClickCoin call below work with 120 coins.
                 PlayerData::Inst()->coinCount.set(120);
                 if (ContinueUI* view = UIManager::Inst()->PushView<ContinueUI>(UIPushFlags::NONE)) {
                   view->Init(PlayerData::Inst()->activeCubeResId.val());
                   view->OnClickCoin();
                 }
               }, 60});
  t.push_back({"EndGame", [] {
                 UIManager::Inst()->PopAllViews();
                 if (EndGameUI* view = UIManager::Inst()->PushView<EndGameUI>(UIPushFlags::NONE)) view->Init(SampleSession());
               }});
  t.push_back({"Gift", [] {
                 UIManager* ui = UIManager::Inst();
                 ui->PopAllViews();
                 // Shown after the old views are popped, so an OnStackPop hook that hides the
                 // backdrop has already run.
                 ui->ShowBackground();
                 ui->PushView<GiftUI>(UIPushFlags::NONE);
               }});
  // The box just opened: the lid in flight, the burst and the way on.
  t.push_back({"GiftOpened", [] {
                 UIManager* ui = UIManager::Inst();
                 ui->PopAllViews();
                 ui->ShowBackground();
                 if (GiftUI* view = ui->PushView<GiftUI>(UIPushFlags::NONE))
                   for (int tap = 0; tap < GiftUI::kTapsToOpen; ++tap) view->OnTap();
               }, 15});
  t.push_back({"Coin", [] {
                 UIManager* ui = UIManager::Inst();
                 ui->PopAllViews();
                 ui->ShowBackground();
                 if (CoinUI* view = ui->PushView<CoinUI>(UIPushFlags::NONE)) view->StartCoins(EndGameUI::kVideoCoins);
               }});
  t.push_back({"SelectCube", [] {
                 // Ownership is recorded before the cube becomes the active one. The stack is not
                 // cleared here: NONE merely hides the view below.
                 PlayerData::Inst()->MarkCubeOwned("cat");
                 PlayerData::Inst()->activeCubeResId.set("cat");
                 UIManager::Inst()->PushView<SelectCubeUI>(UIPushFlags::NONE);
               }});
  t.push_back({"Config", [] { UIManager::Inst()->PushView<ConfigUI>(UIPushFlags::NONE); }});
  t.push_back({"Share", [] {
                 UIManager::Inst()->ShowBackground();
                 if (ShareUI* view = UIManager::Inst()->PushView<ShareUI>(UIPushFlags::NONE)) view->SetCube("cat");
               }});
  t.push_back({"ModalHint", [] { ModalHintUI::Show("restore_purchase"); }});
  return t;
}

}  // namespace

// Built on first use and then shared, so entries made by Add last as long as the program.
std::vector<ViewPreview>& ViewPreviews::table() {
  static std::vector<ViewPreview> t = Defaults();
  return t;
}

// A known name is replaced in place and keeps its position in the list; a new one goes to the end.
void ViewPreviews::Add(std::string name, std::function<void()> open, int settleFrames) {
  for (ViewPreview& p : table())
    if (p.name == name) {
      p.open = std::move(open);
      p.settleFrames = settleFrames;
      return;
    }
  table().push_back({std::move(name), std::move(open), settleFrames});
}

// The pointer leads into the table's vector. An Add that appends may move the entries, so look the
// name up again instead of keeping the pointer.
const ViewPreview* ViewPreviews::Find(const std::string& name) {
  for (const ViewPreview& p : table())
    if (p.name == name) return &p;
  return nullptr;
}

std::string ViewPreviews::Names() {
  std::string out;
  // The separator is added when something precedes it: "Preview", then "Preview, Loading".
  for (const ViewPreview& p : table()) out += (out.empty() ? "" : ", ") + p.name;
  return out;
}

void ViewPreviews::ApplySampleServices() {
  // Sample adverts: always ready, always watched to the end.
  ViewServices& s = ViewServices::Main();
  s.isRewardVideoReady = [](const std::string&) { return true; };
  // The callback runs before this call returns, so a caller must be ready for its reward at once.
  s.showRewardVideo = [](const std::string&, std::function<void(bool)> done) {
    if (done) done(true);
  };
}

void ViewPreviews::ApplySampleProfile() {
  PlayerData* profile = PlayerData::Inst();
  profile->coinCount.set(350);
  profile->gameCount.set(12);
  profile->effectiveGameCount.set(8);  // the next recorded run makes 9: the free-coins offer shows
  profile->highestScore.set(84);
  const std::vector<CubeSpec>& catalog = CubeSpec::table();
  // Stops early when the catalog holds fewer than three cubes.
  for (size_t i = 0; i < catalog.size() && i < 3; ++i) profile->MarkCubeOwned(catalog[i].resId);
}

// Before opening the count is -1, which fails even against the fallback of 0. "Loading" needs 12
// frames, so it settles on the twelfth Update after the one that opened it.
bool ViewPreviewer::settled() const {
  const ViewPreview* preview = ViewPreviews::Find(viewName);
  return framesSinceOpened >= (preview ? preview->settleFrames : 0);
}

void ViewPreviewer::Update() {
  if (framesSinceOpened >= 0) {
    ++framesSinceOpened;
    return;
  }
  if (failed) return;
  const ViewPreview* preview = ViewPreviews::Find(viewName);
  // The name is checked before the wait, so a misspelt one fails at once; the flag keeps the error
  // from being logged every frame.
  if (!preview) {
    engine::Log::Error("[ViewPreview] no view named '" + viewName + "'; known: " + ViewPreviews::Names());
    failed = true;
    return;
  }
  // The game is ready once its preview is on top of the stack.
  UIManager* ui = UIManager::Inst();
  // With an empty stack topView() is null and the cast gives null as well, so the wait goes on.
  if (!ui->stack || !dynamic_cast<PreviewUI*>(ui->stack->topView())) return;
  engine::Log::Info("[ViewPreview] opening " + viewName);
  // Installed before the opener runs, because the "Preview" entry depends on a reward video being
  // ready.
  ViewPreviews::ApplySampleServices();
  preview->open();
  framesSinceOpened = 0;
}

}  // namespace dapple
