// ContinueUI: the offer to go on after the first death of the whole group:
// pay coins and continue, or let the run end. The countdown, the video offer
// and the coin packs come with the full offer.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "game/ui/stackable_view.h"

namespace dapple {

class ContinueUI : public StackableView {
 public:
  static constexpr int kContinuePrice = 200;  // coins

  engine::Ref<engine::Text> coinText;
  std::string cubeResId;

  // Stores the cube to continue with and shows the coins.
  void Init(const std::string& resId);
  bool HandleClick(std::string_view handler, int argument) override;

  // Continue for coins; with too few coins nothing happens.
  void OnClickCoin();
  // Ends the run now.
  void OnSkipCountdown();
};

}  // namespace dapple
