// Shared pieces of the screens that pay out coins: the click and reward
// sounds, the length of the coin shower after a bought pack, and the shower
// itself (flying coins in front of the main camera, one a frame).
#pragma once

#include "engine/routine/routine.h"

namespace dapple {

// Sounds of the screens, played through ViewServices::playSound.
inline constexpr const char* kClickSound = "click";
inline constexpr const char* kBlinkSound = "blink";
inline constexpr const char* kWoopSound = "woop";
inline constexpr const char* kPickupSound = "pickup";
void PlayViewSound(const char* name);

// Seconds of coin shower for a bought pack of `coins`: 3 from 2000, 2 from 1000, 1 from 500, else 0.5.
float CoinShowerSeconds(int coins);

// The shower: each frame until `seconds` have passed, one coin flies out in
// front of the main camera and the pickup sound plays. Without a camera only the sound plays.
engine::Routine CoinShower(float seconds);

}  // namespace dapple
