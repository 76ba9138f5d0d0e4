// The game's generated sounds. To add one, append an entry: an Effect (layers
// of oscillators) or a Song (note strings). A creature voice is usually one or
// two layers with a pitch curve, e.g. a meow (name the envelope: GCC warns when
// a designated initializer leaves out a struct member):
//   {"Sound/Cat", Effect{{Layer{.wave = Wave::Saw, .duration = 0.35f,
//       .pitch = {{0, 520}, {0.3f, 820}, {1, 430}}, .envelope = {0.03f, 0.1f, 0.8f, 0.1f},
//       .vibratoHz = 7, .vibratoSemitones = 0.3f, .lowpassFromHz = 2500, .lowpassToHz = 1200}}}},
#include "sound_table.h"

#include <cstdint>

namespace sfx {
namespace {

constexpr uint32_t kBaseSeed = 0x0dd5eedu;

uint32_t PathSeed(const std::string& path) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : path) hash = (hash ^ c) * 16777619u;
  return hash ^ kBaseSeed;
}

// One bar is 8 steps (eighth notes) at 150 beats per minute: 8 bars last 12.8 s.
const char* kMainMelody =
    "C5 E5 G5 E5 C6:2 G5:2 | A5 G5 E5 G5 F5:2 D5:2 | E5 G5 C6 G5 A5:2 F5:2 | G5:2 E5 D5 C5:4 |"
    "F5 A5 C6 A5 G5:2 E5:2 | F5 E5 D5 E5 C5:2 A4:2 | B4 D5 G5 F5 E5 D5 C5 B4 | C5:2 G4:2 C5:4";
const char* kMainBass =
    "C3:2 G3:2 C3:2 G3:2 | F2:2 C3:2 G2:2 D3:2 | A2:2 E3:2 F2:2 C3:2 | G2:2 D3:2 C3:2 G2:2 |"
    "F2:2 C3:2 F2:2 C3:2 | C3:2 G3:2 A2:2 E3:2 | G2:2 D3:2 G2:2 B2:2 | C3:2 G2:2 C3:4";
const char* kMainHat = "- C8 - C8 - C8 - C8";

std::vector<SoundEntry> BuildTable() {
  std::vector<SoundEntry> table;

  // UI click: a bright blip with a noise tick at its front.
  table.push_back({"Sound/click",
                   Effect{{
                       Layer{.wave = Wave::Square, .duration = 0.03f, .pitch = {{0, 1800}, {1, 1200}},
                             .envelope = {0.001f, 0.025f, 0.0f, 0.005f}, .gain = 0.5f, .lowpassFromHz = 6000},
                       Layer{.wave = Wave::Noise, .duration = 0.008f, .pitch = {{0, 44100}},
                             .envelope = {0.0005f, 0.007f, 0.0f, 0.003f}, .gain = 0.3f, .lowpassFromHz = 8000},
                   }, 0.7f}});

  // A roll landing: a soft falling thump under a muffled scuff.
  table.push_back({"Sound/step",
                   Effect{{
                       Layer{.wave = Wave::Sine, .duration = 0.12f, .pitch = {{0, 150}, {1, 55}},
                             .envelope = {0.004f, 0.1f, 0.0f, 0.03f}, .gain = 0.9f},
                       Layer{.wave = Wave::Noise, .duration = 0.05f, .pitch = {{0, 44100}},
                             .envelope = {0.002f, 0.045f, 0.0f, 0.02f}, .gain = 0.5f, .lowpassFromHz = 900,
                             .lowpassToHz = 300},
                   }, 0.6f}});

  // Coin or flower: two rising notes and a shimmer on top.
  table.push_back({"Sound/pickup",
                   Effect{{
                       Layer{.wave = Wave::Square, .duration = 0.07f, .pitch = {{0, 987.77f}},
                             .envelope = {0.002f, 0.02f, 0.8f, 0.01f}, .gain = 0.35f, .duty = 0.25f},
                       Layer{.wave = Wave::Square, .start = 0.07f, .duration = 0.25f, .pitch = {{0, 1318.51f}},
                             .envelope = {0.002f, 0.25f, 0.0f, 0.05f}, .gain = 0.35f, .duty = 0.25f},
                       Layer{.wave = Wave::Sine, .start = 0.07f, .duration = 0.3f, .pitch = {{0, 2637}, {1, 3520}},
                             .envelope = {0.01f, 0.3f, 0.0f, 0.05f}, .gain = 0.15f, .vibratoHz = 18,
                             .vibratoSemitones = 0.5f},
                       Layer{.wave = Wave::Triangle, .start = 0.16f, .duration = 0.12f, .pitch = {{0, 3951}},
                             .envelope = {0.002f, 0.12f, 0.0f, 0.04f}, .gain = 0.12f},
                   }, 0.75f}});

  // Splash: a noise burst closing down, a bloop and two droplets.
  table.push_back({"Sound/water",
                   Effect{{
                       Layer{.wave = Wave::Noise, .duration = 0.45f, .pitch = {{0, 44100}},
                             .envelope = {0.005f, 0.45f, 0.0f, 0.05f}, .gain = 0.7f, .lowpassFromHz = 5000,
                             .lowpassToHz = 400},
                       Layer{.wave = Wave::Sine, .duration = 0.08f, .pitch = {{0, 300}, {1, 900}},
                             .envelope = {0.002f, 0.08f, 0.0f, 0.02f}, .gain = 0.4f},
                       Layer{.wave = Wave::Sine, .start = 0.15f, .duration = 0.04f, .pitch = {{0, 1200}, {1, 1800}},
                             .envelope = {0.002f, 0.04f, 0.0f, 0.01f}, .gain = 0.2f},
                       Layer{.wave = Wave::Sine, .start = 0.25f, .duration = 0.04f, .pitch = {{0, 900}, {1, 1500}},
                             .envelope = {0.002f, 0.04f, 0.0f, 0.01f}, .gain = 0.15f},
                   }, 0.7f}});

  // Main music: a square-wave tune over a bouncing triangle bass and off-beat hats.
  table.push_back({"Sound/music_main",
                   Song{150.0f, 2,
                        {
                            Part{.wave = Wave::Square, .envelope = {0.005f, 0.08f, 0.6f, 0.04f}, .gain = 0.3f,
                                 .duty = 0.25f, .gate = 0.8f, .vibratoHz = 5, .vibratoSemitones = 0.15f,
                                 .lowpassHz = 5000, .notes = kMainMelody},
                            Part{.wave = Wave::Triangle, .envelope = {0.005f, 0.1f, 0.8f, 0.03f}, .gain = 0.5f,
                                 .gate = 0.9f, .notes = kMainBass},
                            Part{.wave = Wave::Noise, .envelope = {0.001f, 0.03f, 0.0f, 0.01f}, .gain = 0.12f,
                                 .gate = 0.2f, .notes = kMainHat},
                        },
                        0.7f}});

  return table;
}

}  // namespace

const std::vector<SoundEntry>& SoundTable() {
  static const std::vector<SoundEntry> table = BuildTable();
  return table;
}

std::vector<float> RenderEntry(const SoundEntry& entry) {
  const uint32_t seed = PathSeed(entry.path);
  return std::visit([seed](const auto& sound) { return Render(sound, seed); }, entry.sound);
}

}  // namespace sfx
