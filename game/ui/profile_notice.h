// ProfileNotice: tells the player, once per session and on screen, that
// progress cannot be kept and why (the profile could not be read, or saving
// fails). It watches the preference store's problem serial, shows a banner
// across the top for kShowSeconds, and goes on a tap or click on it, or on
// Confirm or Back (keyboard, gamepad, Android back). Its own canvas keeps it
// above the views in landscape and portrait alike.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/scene/component.h"

namespace engine {
class GameObject;
class Scene;
class Text;
}  // namespace engine

namespace dapple {

class ProfileNotice : public engine::Component {
 public:
  static constexpr double kShowSeconds = 8.0;
  static constexpr const char* kTerm = "profile_not_kept";
  static constexpr const char* kObjectName = "ProfileNotice";

  // Adds the notice to `scene` (kept across scene loads) and returns it.
  static ProfileNotice* Install(engine::Scene& scene);

  void Awake() override;
  void Update() override;
  void Dismiss();

  bool visible() const;
  // What the banner says while visible.
  std::string text() const;

 private:
  void Show(const std::string& problem);

  bool shown_ = false;  // once per session
  double hideAt_ = 0;
  engine::Ref<engine::GameObject> banner_;
  engine::Ref<engine::Text> label_;
};

}  // namespace dapple
