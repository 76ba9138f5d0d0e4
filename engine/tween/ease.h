// Ease: the named easing curves every tween picks from (Linear, In/Out/InOut
// of Quad, Cubic, Quart, Quint, Sine, Expo, Circ, Back, Elastic, Bounce), with
// parsing from the names templates use ("OutBack", "InOutSine").
#pragma once

#include <string_view>

namespace engine {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// Eased progress for t in [0, 1]. Exactly 0 at t <= 0 and exactly 1 at t >= 1,
// so a tween always lands on its end value; Back and Elastic overshoot between.
float EvaluateEase(Ease ease, float t);

// The enum value's own name ("InOutSine").
std::string_view EaseName(Ease ease);
// Case-sensitive match of EaseName; false when the name is unknown.
bool ParseEase(std::string_view name, Ease& out);
// Like ParseEase, but logs one warning and returns `fallback` for an unknown name.
Ease EaseFromName(std::string_view name, Ease fallback);

}  // namespace engine
