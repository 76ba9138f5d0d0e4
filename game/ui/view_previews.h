// View previews: open one screen with sample data, for designers and
// reviewers (`dappledash --view NAME`). Each entry names a screen and how to
// open it once the game has reached its preview; later screens add their own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace dapple {

struct ViewPreview {
  std::string name;
  std::function<void()> open;
  int settleFrames = 150;  // frames after opening until the screen is worth a picture
};

class ViewPreviews {
 public:
  // The known previews, in the order README lists them.
  static std::vector<ViewPreview>& table();
  static void Add(std::string name, std::function<void()> open, int settleFrames = 150);
  static const ViewPreview* Find(const std::string& name);
  static std::string Names();  // "Preview, Continue, ..."
  // A profile that shows every offer: coins, games played, some cubes owned.
  static void ApplySampleProfile();
  // Services of a sample session: reward videos ready and watched to the end.
  static void ApplySampleServices();
};

// Waits until the game shows its preview, then opens the named screen.
class ViewPreviewer : public engine::Component {
 public:
  std::string viewName;
  int framesSinceOpened = -1;  // -1 until opened
  bool failed = false;
  // Opened and given its time to settle (entrance animations, a pay-out).
  bool settled() const;

  void Update() override;
};

}  // namespace dapple
