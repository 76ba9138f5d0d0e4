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

// Holds the generated sounds as data and turns a chosen entry into samples. BuildTable lists the
// entries once, SoundTable keeps that list for the rest of the run, and RenderEntry takes one
// entry, derives a seed from its path and hands sound and seed to the Render overload for its
// kind. The caller picks entries from SoundTable and passes them on one at a time; rendering one
// changes nothing in the table. This constant is mixed into each seed, so a new value here changes
// the seed of every sound at once.
constexpr uint32_t kBaseSeed = 0x0dd5eedu;

// Gives each sound a seed of its own that depends on nothing but the bytes of its path and
// kBaseSeed. The same entry therefore gets the same seed in each run, and adding, removing or
// reordering other entries leaves it alone. Renaming an entry does change its seed, and so does a
// change of case. std::hash would not do here, since its values are up to the library and need not
// match between builds.
uint32_t PathSeed(const std::string& path) {
  // This start value is what an empty path keeps, as the loop then does nothing: 2166136261 is
  // 0x811C9DC5, and with kBaseSeed mixed in the seed is 0x81C1C328.
  uint32_t hash = 2166136261u;  // FNV-1a
  // The order matters: FNV-1a mixes the byte in first and multiplies afterwards. Reading through
  // unsigned char keeps bytes above 127 positive; a signed char would spread its sign over the
  // upper 24 bits and make the seed depend on the platform. The product is meant to wrap at 32
  // bits, which is well defined for uint32_t. For the leading 'S' (0x53) of "Sound/", 0x811C9DC5
  // becomes 0x811C9D96 and, multiplied, 0xD60C1322. Paths here share those first six bytes, so
  // their hashes part at the seventh.
  for (unsigned char c : path) hash = (hash ^ c) * 16777619u;
  // XOR with a constant can be undone, so two paths with different hashes still have different
  // seeds after this step.
  return hash ^ kBaseSeed;
}

// One bar is 8 steps (eighth notes) at 150 beats per minute: 8 bars last 12.8 s.
const char* kMainMelody =
    "C5 E5 G5 E5 C6:2 G5:2 | A5 G5 E5 G5 F5:2 D5:2 | E5 G5 C6 G5 A5:2 F5:2 | G5:2 E5 D5 C5:4 |"
    "F5 A5 C6 A5 G5:2 E5:2 | F5 E5 D5 E5 C5:2 A4:2 | B4 D5 G5 F5 E5 D5 C5 B4 | C5:2 G4:2 C5:4";
// The bass has to add up to the same 64 steps as the melody, or the two drift apart. Each bar is
// four notes of 2 steps, except the last: 2 + 2 + 4 = 8. That bar follows the melody's C5:2 G4:2
// C5:4 note for note, two octaves lower, so both parts close together; change one ending and the
// other needs the same change. The two literals are joined with nothing between them, so the text
// runs "G2:2 |F2:2" in the middle, with the bar sign touching the next note.
const char* kMainBass =
    "C3:2 G3:2 C3:2 G3:2 | F2:2 C3:2 G2:2 D3:2 | A2:2 E3:2 F2:2 C3:2 | G2:2 D3:2 C3:2 G2:2 |"
    "F2:2 C3:2 F2:2 C3:2 | C3:2 G3:2 A2:2 E3:2 | G2:2 D3:2 G2:2 B2:2 | C3:2 G2:2 C3:4";
// One bar of 8 steps, with hits on the second, fourth, sixth and eighth. A step lasts 60 / 150 / 2
// = 0.2 s, so they begin 0.2, 0.6, 1.0 and 1.4 s into the 1.6 s bar, between the bass notes, which
// start on the odd steps. The other parts are 64 steps long, and 8 goes into 64 exactly 8 times; a
// pattern of, say, 6 steps would not come out even with the tune when repeated.
const char* kMainHat = "- C8 - C8 - C8 - C8";

// Builds the list from scratch on each call, which is why SoundTable calls it just once and keeps
// the result. An entry is a path, without the ".wav" that the writer adds, and either an Effect or
// a Song. Paths must differ from each other: a repeated one would get the same seed and the same
// output file, and the later sound would replace the earlier. Designated initializers must follow
// the order in which the struct declares its members, so a new field goes where the other entries
// have it: start before duration, duty after gain, the vibrato pair before the lowpass pair.
std::vector<SoundEntry> BuildTable() {
  // In the effects below, layers without a start sound together from the beginning, and start
  // moves a layer later. Where notes follow each other the numbers are tied: in "Sound/pickup" the
  // first note lasts 0.07 s and the next starts at 0.07, so a longer first note would run into the
  // second unless the later starts move too. In "Sound/frog_croak" the first half lasts 0.09 s and
  // the second starts at 0.13, which leaves a gap of 0.04 s between their durations. Pitch curves
  // start at 0 and, when they move, end at 1, even in layers far shorter than a second.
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

  // ------------------------------------------------------------------------
  // Cube voices: each character says something short when it joins the group
  // and when it dies.

  // Box Guy: a friendly robot's "bee-boop" over a faint computing warble.
  table.push_back({"Sound/Box Guy",
                   Effect{{
                       Layer{.wave = Wave::Square, .duration = 0.08f, .pitch = {{0, 880}},
                             .envelope = {0.002f, 0.02f, 0.8f, 0.02f}, .gain = 0.4f, .duty = 0.25f,
                             .lowpassFromHz = 4000},
                       Layer{.wave = Wave::Square, .start = 0.1f, .duration = 0.12f, .pitch = {{0, 660}, {1, 520}},
                             .envelope = {0.002f, 0.02f, 0.8f, 0.03f}, .gain = 0.4f, .duty = 0.25f,
                             .lowpassFromHz = 4000},
                       Layer{.wave = Wave::Sine, .start = 0.1f, .duration = 0.12f, .pitch = {{0, 1320}, {1, 1040}},
                             .envelope = {0.002f, 0.02f, 0.8f, 0.03f}, .gain = 0.1f},
                       Layer{.wave = Wave::Square, .duration = 0.22f, .pitch = {{0, 1760}},
                             .envelope = {0.01f, 0.05f, 0.6f, 0.03f}, .gain = 0.06f, .duty = 0.5f, .vibratoHz = 25,
                             .vibratoSemitones = 3, .lowpassFromHz = 3000},
                   }, 0.75f}});

  // Castle: a little trumpet fanfare, "ta-daa".
  table.push_back({"Sound/Castle",
                   Effect{{
                       Layer{.wave = Wave::Saw, .duration = 0.08f, .pitch = {{0, 392}},
                             .envelope = {0.01f, 0.03f, 0.8f, 0.02f}, .gain = 0.5f, .lowpassFromHz = 2200},
                       Layer{.wave = Wave::Saw, .start = 0.11f, .duration = 0.28f, .pitch = {{0, 523.25f}},
                             .envelope = {0.015f, 0.08f, 0.75f, 0.08f}, .gain = 0.5f, .vibratoHz = 6,
                             .vibratoSemitones = 0.2f, .lowpassFromHz = 1800, .lowpassToHz = 2600},
                       Layer{.wave = Wave::Saw, .start = 0.11f, .duration = 0.28f, .pitch = {{0, 783.99f}},
                             .envelope = {0.02f, 0.08f, 0.7f, 0.08f}, .gain = 0.2f, .vibratoHz = 6,
                             .vibratoSemitones = 0.2f, .lowpassFromHz = 2400},
                   }, 0.75f}});

  // Cat: a meow that rises and falls, slightly wavering.
  table.push_back({"Sound/Cat",
                   Effect{{
                       Layer{.wave = Wave::Saw, .duration = 0.35f, .pitch = {{0, 520}, {0.3f, 820}, {1, 430}},
                             .envelope = {0.03f, 0.1f, 0.8f, 0.1f}, .gain = 0.5f, .vibratoHz = 7,
                             .vibratoSemitones = 0.3f, .lowpassFromHz = 2500, .lowpassToHz = 1200},
                       Layer{.wave = Wave::Sine, .duration = 0.35f, .pitch = {{0, 1040}, {0.3f, 1640}, {1, 860}},
                             .envelope = {0.05f, 0.1f, 0.7f, 0.1f}, .gain = 0.15f, .vibratoHz = 7,
                             .vibratoSemitones = 0.3f},
                   }, 0.8f}});

  // Chicken: "bok, bok, bawk!".
  table.push_back({"Sound/Chicken",
                   Effect{{
                       Layer{.wave = Wave::Square, .duration = 0.05f, .pitch = {{0, 700}, {1, 450}},
                             .envelope = {0.002f, 0.04f, 0.3f, 0.02f}, .gain = 0.45f, .duty = 0.3f,
                             .lowpassFromHz = 2500},
                       Layer{.wave = Wave::Square, .start = 0.09f, .duration = 0.05f, .pitch = {{0, 720}, {1, 460}},
                             .envelope = {0.002f, 0.04f, 0.3f, 0.02f}, .gain = 0.45f, .duty = 0.3f,
                             .lowpassFromHz = 2500},
                       Layer{.wave = Wave::Square, .start = 0.18f, .duration = 0.2f,
                             .pitch = {{0, 600}, {0.3f, 950}, {1, 700}}, .envelope = {0.005f, 0.05f, 0.7f, 0.05f},
                             .gain = 0.45f, .duty = 0.3f, .vibratoHz = 12, .vibratoSemitones = 0.5f,
                             .lowpassFromHz = 3000, .lowpassToHz = 1800},
                   }, 0.75f}});

  // Ghost: a breathy, wobbling "wooo".
  table.push_back({"Sound/Ghost",
                   Effect{{
                       Layer{.wave = Wave::Sine, .duration = 0.45f, .pitch = {{0, 300}, {0.4f, 520}, {1, 260}},
                             .envelope = {0.12f, 0.1f, 0.9f, 0.12f}, .gain = 0.6f, .vibratoHz = 5.5f,
                             .vibratoSemitones = 0.6f},
                       Layer{.wave = Wave::Triangle, .duration = 0.45f, .pitch = {{0, 600}, {0.4f, 1040}, {1, 520}},
                             .envelope = {0.15f, 0.1f, 0.8f, 0.12f}, .gain = 0.15f, .vibratoHz = 5.5f,
                             .vibratoSemitones = 0.6f},
                       Layer{.wave = Wave::Noise, .duration = 0.45f, .pitch = {{0, 44100}},
                             .envelope = {0.15f, 0.1f, 0.8f, 0.12f}, .gain = 0.12f, .lowpassFromHz = 1200},
                   }, 0.75f}});

  // Twins: two puppy yaps, "arf, arf".
  table.push_back({"Sound/Twins",
                   Effect{{
                       Layer{.wave = Wave::Saw, .duration = 0.07f, .pitch = {{0, 500}, {0.3f, 750}, {1, 400}},
                             .envelope = {0.004f, 0.05f, 0.5f, 0.03f}, .gain = 0.5f, .lowpassFromHz = 2200,
                             .lowpassToHz = 900},
                       Layer{.wave = Wave::Noise, .duration = 0.03f, .pitch = {{0, 44100}},
                             .envelope = {0.002f, 0.03f, 0.0f, 0.01f}, .gain = 0.15f, .lowpassFromHz = 3000},
                       Layer{.wave = Wave::Saw, .start = 0.15f, .duration = 0.08f,
                             .pitch = {{0, 560}, {0.3f, 820}, {1, 450}}, .envelope = {0.004f, 0.05f, 0.5f, 0.03f},
                             .gain = 0.5f, .lowpassFromHz = 2200, .lowpassToHz = 900},
                       Layer{.wave = Wave::Noise, .start = 0.15f, .duration = 0.03f, .pitch = {{0, 44100}},
                             .envelope = {0.002f, 0.03f, 0.0f, 0.01f}, .gain = 0.15f, .lowpassFromHz = 3000},
                   }, 0.75f}});

  // Turtle: a slow, sleepy "hmm" that ends in a bloop.
  table.push_back({"Sound/Turtle",
                   Effect{{
                       Layer{.wave = Wave::Sine, .duration = 0.28f, .pitch = {{0, 220}, {0.5f, 180}, {1, 200}},
                             .envelope = {0.05f, 0.1f, 0.8f, 0.06f}, .gain = 0.6f, .vibratoHz = 4,
                             .vibratoSemitones = 0.3f},
                       Layer{.wave = Wave::Triangle, .duration = 0.28f, .pitch = {{0, 440}, {0.5f, 360}, {1, 400}},
                             .envelope = {0.05f, 0.1f, 0.7f, 0.06f}, .gain = 0.15f},
                       Layer{.wave = Wave::Sine, .start = 0.3f, .duration = 0.07f, .pitch = {{0, 300}, {1, 700}},
                             .envelope = {0.003f, 0.06f, 0.2f, 0.03f}, .gain = 0.5f},
                   }, 0.75f}});

  // Penguin: a nasal squawk, "wak-wak".
  table.push_back({"Sound/Penguin",
                   Effect{{
                       Layer{.wave = Wave::Square, .duration = 0.1f, .pitch = {{0, 900}, {0.5f, 1100}, {1, 700}},
                             .envelope = {0.005f, 0.05f, 0.6f, 0.03f}, .gain = 0.45f, .duty = 0.15f,
                             .lowpassFromHz = 2000},
                       Layer{.wave = Wave::Square, .start = 0.14f, .duration = 0.14f, .pitch = {{0, 850}, {1, 600}},
                             .envelope = {0.005f, 0.05f, 0.6f, 0.04f}, .gain = 0.45f, .duty = 0.15f,
                             .lowpassFromHz = 2000, .lowpassToHz = 1400},
                   }, 0.75f}});

  // Alien: a warbling flying-saucer "wee-oo".
  table.push_back({"Sound/Alien",
                   Effect{{
                       Layer{.wave = Wave::Sine, .duration = 0.4f, .pitch = {{0, 400}, {0.5f, 1400}, {1, 600}},
                             .envelope = {0.02f, 0.1f, 0.8f, 0.06f}, .gain = 0.5f, .vibratoHz = 14,
                             .vibratoSemitones = 2.5f},
                       Layer{.wave = Wave::Square, .duration = 0.4f, .pitch = {{0, 200}, {0.5f, 700}, {1, 300}},
                             .envelope = {0.02f, 0.1f, 0.8f, 0.06f}, .gain = 0.1f, .vibratoHz = 14,
                             .vibratoSemitones = 2.5f, .lowpassFromHz = 1500},
                   }, 0.75f}});

  // Princess: two bright notes and a giggling "hee" with sparkle on top.
  table.push_back({"Sound/Princess",
                   Effect{{
                       Layer{.wave = Wave::Triangle, .duration = 0.06f, .pitch = {{0, 1318.51f}},
                             .envelope = {0.003f, 0.03f, 0.6f, 0.02f}, .gain = 0.4f},
                       Layer{.wave = Wave::Triangle, .start = 0.08f, .duration = 0.06f, .pitch = {{0, 1567.98f}},
                             .envelope = {0.003f, 0.03f, 0.6f, 0.02f}, .gain = 0.4f},
                       Layer{.wave = Wave::Sine, .start = 0.17f, .duration = 0.15f,
                             .pitch = {{0, 1100}, {0.5f, 1400}, {1, 1200}}, .envelope = {0.01f, 0.05f, 0.7f, 0.06f},
                             .gain = 0.45f, .vibratoHz = 9, .vibratoSemitones = 0.8f},
                       Layer{.wave = Wave::Sine, .start = 0.1f, .duration = 0.3f, .pitch = {{0, 2637}, {1, 3520}},
                             .envelope = {0.01f, 0.3f, 0.0f, 0.05f}, .gain = 0.1f, .vibratoHz = 18,
                             .vibratoSemitones = 0.5f},
                   }, 0.75f}});

  // Tank: an engine rumble and a cannon shot.
  table.push_back({"Sound/Tank",
                   Effect{{
                       Layer{.wave = Wave::Noise, .duration = 0.45f, .pitch = {{0, 44100}},
                             .envelope = {0.02f, 0.1f, 0.8f, 0.1f}, .gain = 0.6f, .lowpassFromHz = 300},
                       Layer{.wave = Wave::Square, .duration = 0.45f, .pitch = {{0, 45}, {1, 52}},
                             .envelope = {0.02f, 0.1f, 0.8f, 0.1f}, .gain = 0.5f, .duty = 0.3f, .vibratoHz = 8,
                             .vibratoSemitones = 1, .lowpassFromHz = 220},
                       Layer{.wave = Wave::Sine, .start = 0.05f, .duration = 0.25f, .pitch = {{0, 120}, {1, 40}},
                             .envelope = {0.002f, 0.2f, 0.0f, 0.05f}, .gain = 0.8f},
                       Layer{.wave = Wave::Noise, .start = 0.05f, .duration = 0.1f, .pitch = {{0, 44100}},
                             .envelope = {0.001f, 0.09f, 0.0f, 0.03f}, .gain = 0.5f, .lowpassFromHz = 3000,
                             .lowpassToHz = 500},
                   }, 0.8f}});

  // Treant: a deep wooden groan over a creak.
  table.push_back({"Sound/Treant",
                   Effect{{
                       Layer{.wave = Wave::Saw, .duration = 0.45f, .pitch = {{0, 110}, {0.5f, 95}, {1, 130}},
                             .envelope = {0.05f, 0.1f, 0.8f, 0.1f}, .gain = 0.6f, .vibratoHz = 4,
                             .vibratoSemitones = 0.8f, .lowpassFromHz = 700, .lowpassToHz = 400},
                       Layer{.wave = Wave::Square, .duration = 0.4f, .pitch = {{0, 30}, {0.6f, 48}, {1, 36}},
                             .envelope = {0.03f, 0.1f, 0.8f, 0.08f}, .gain = 0.3f, .duty = 0.05f,
                             .lowpassFromHz = 3000},
                   }, 0.75f}});

  // Lion: a rough roar that swells and drops.
  table.push_back({"Sound/Lion",
                   Effect{{
                       Layer{.wave = Wave::Saw, .duration = 0.45f, .pitch = {{0, 160}, {0.3f, 220}, {1, 110}},
                             .envelope = {0.04f, 0.1f, 0.8f, 0.12f}, .gain = 0.6f, .vibratoHz = 28,
                             .vibratoSemitones = 1.2f, .lowpassFromHz = 1800, .lowpassToHz = 500},
                       Layer{.wave = Wave::Noise, .duration = 0.45f, .pitch = {{0, 44100}},
                             .envelope = {0.04f, 0.1f, 0.8f, 0.12f}, .gain = 0.35f, .lowpassFromHz = 1500,
                             .lowpassToHz = 400},
                       Layer{.wave = Wave::Square, .duration = 0.45f, .pitch = {{0, 80}, {0.3f, 110}, {1, 55}},
                             .envelope = {0.04f, 0.1f, 0.8f, 0.12f}, .gain = 0.2f, .lowpassFromHz = 400},
                   }, 0.8f}});

  // Owl: "hoo-hoo".
  table.push_back({"Sound/Owl",
                   Effect{{
                       Layer{.wave = Wave::Sine, .duration = 0.12f, .pitch = {{0, 440}, {0.3f, 480}, {1, 420}},
                             .envelope = {0.02f, 0.05f, 0.8f, 0.05f}, .gain = 0.55f, .vibratoHz = 6,
                             .vibratoSemitones = 0.2f},
                       Layer{.wave = Wave::Sine, .start = 0.22f, .duration = 0.2f,
                             .pitch = {{0, 420}, {0.3f, 460}, {1, 380}}, .envelope = {0.02f, 0.05f, 0.8f, 0.08f},
                             .gain = 0.55f, .vibratoHz = 6, .vibratoSemitones = 0.2f},
                       Layer{.wave = Wave::Triangle, .start = 0.22f, .duration = 0.2f,
                             .pitch = {{0, 840}, {0.3f, 920}, {1, 760}}, .envelope = {0.03f, 0.05f, 0.7f, 0.08f},
                             .gain = 0.08f},
                       Layer{.wave = Wave::Noise, .duration = 0.42f, .pitch = {{0, 44100}},
                             .envelope = {0.03f, 0.1f, 0.5f, 0.08f}, .gain = 0.05f, .lowpassFromHz = 900},
                   }, 0.75f}});

  // Knight: a sword striking a shield; the ringing partials are inharmonic, like struck steel.
  table.push_back({"Sound/Knight",
                   Effect{{
                       Layer{.wave = Wave::Noise, .duration = 0.02f, .pitch = {{0, 44100}},
                             .envelope = {0.0005f, 0.02f, 0.0f, 0.01f}, .gain = 0.5f, .lowpassFromHz = 7000},
                       Layer{.wave = Wave::Sine, .duration = 0.01f, .pitch = {{0, 1250}},
                             .envelope = {0.001f, 0.35f, 0.0f, 0.35f}, .gain = 0.35f},
                       Layer{.wave = Wave::Sine, .duration = 0.01f, .pitch = {{0, 1870}},
                             .envelope = {0.001f, 0.3f, 0.0f, 0.3f}, .gain = 0.3f},
                       Layer{.wave = Wave::Sine, .duration = 0.01f, .pitch = {{0, 2630}},
                             .envelope = {0.001f, 0.22f, 0.0f, 0.22f}, .gain = 0.22f},
                       Layer{.wave = Wave::Sine, .duration = 0.01f, .pitch = {{0, 3410}},
                             .envelope = {0.001f, 0.15f, 0.0f, 0.15f}, .gain = 0.15f},
                   }, 0.75f}});

  // Iron Cube: a heavy robot's servo whirr and a clunk with a metal ring.
  table.push_back({"Sound/Iron Cube",
                   Effect{{
                       Layer{.wave = Wave::Square, .duration = 0.2f, .pitch = {{0, 150}, {1, 300}},
                             .envelope = {0.01f, 0.05f, 0.8f, 0.02f}, .gain = 0.35f, .duty = 0.3f, .vibratoHz = 40,
                             .vibratoSemitones = 0.7f, .lowpassFromHz = 1200},
                       Layer{.wave = Wave::Sine, .start = 0.22f, .duration = 0.12f, .pitch = {{0, 160}, {1, 60}},
                             .envelope = {0.001f, 0.1f, 0.0f, 0.03f}, .gain = 0.8f},
                       Layer{.wave = Wave::Sine, .start = 0.22f, .duration = 0.01f, .pitch = {{0, 700}},
                             .envelope = {0.001f, 0.25f, 0.0f, 0.25f}, .gain = 0.15f},
                       Layer{.wave = Wave::Sine, .start = 0.22f, .duration = 0.01f, .pitch = {{0, 1040}},
                             .envelope = {0.001f, 0.2f, 0.0f, 0.2f}, .gain = 0.12f},
                   }, 0.8f}});

  // Godzilla: a huge, rasping roar with a rumble under it.
  table.push_back({"Sound/Godzilla",
                   Effect{{
                       Layer{.wave = Wave::Saw, .duration = 0.5f, .pitch = {{0, 120}, {0.25f, 180}, {1, 70}},
                             .envelope = {0.05f, 0.1f, 0.85f, 0.1f}, .gain = 0.6f, .vibratoHz = 22,
                             .vibratoSemitones = 1.5f, .lowpassFromHz = 1400, .lowpassToHz = 300},
                       Layer{.wave = Wave::Square, .duration = 0.5f, .pitch = {{0, 60}, {1, 40}},
                             .envelope = {0.05f, 0.1f, 0.85f, 0.1f}, .gain = 0.3f, .lowpassFromHz = 300},
                       Layer{.wave = Wave::Noise, .duration = 0.5f, .pitch = {{0, 44100}},
                             .envelope = {0.05f, 0.1f, 0.85f, 0.1f}, .gain = 0.4f, .lowpassFromHz = 1200,
                             .lowpassToHz = 300},
                   }, 0.85f}});

  // Beaver: chattering teeth and a squeak.
  table.push_back({"Sound/Beaver",
                   Effect{{
                       Layer{.wave = Wave::Square, .duration = 0.012f, .pitch = {{0, 2000}},
                             .envelope = {0.001f, 0.01f, 0.0f, 0.01f}, .gain = 0.4f, .lowpassFromHz = 5000},
                       Layer{.wave = Wave::Square, .start = 0.06f, .duration = 0.012f, .pitch = {{0, 2200}},
                             .envelope = {0.001f, 0.01f, 0.0f, 0.01f}, .gain = 0.4f, .lowpassFromHz = 5000},
                       Layer{.wave = Wave::Square, .start = 0.12f, .duration = 0.012f, .pitch = {{0, 2000}},
                             .envelope = {0.001f, 0.01f, 0.0f, 0.01f}, .gain = 0.4f, .lowpassFromHz = 5000},
                       Layer{.wave = Wave::Sine, .start = 0.2f, .duration = 0.09f, .pitch = {{0, 1400}, {1, 1900}},
                             .envelope = {0.005f, 0.05f, 0.6f, 0.04f}, .gain = 0.45f, .vibratoHz = 20,
                             .vibratoSemitones = 0.4f},
                   }, 0.75f}});

  // ------------------------------------------------------------------------
  // Creatures and the game.

  // Bunny king landing: a deep thud with a rumble and a burst of dust.
  table.push_back({"Sound/heavy_fall",
                   Effect{{
                       Layer{.wave = Wave::Sine, .duration = 0.4f, .pitch = {{0, 90}, {1, 32}},
                             .envelope = {0.002f, 0.35f, 0.2f, 0.12f}, .gain = 0.9f},
                       Layer{.wave = Wave::Noise, .duration = 0.3f, .pitch = {{0, 44100}},
                             .envelope = {0.002f, 0.28f, 0.0f, 0.05f}, .gain = 0.6f, .lowpassFromHz = 900,
                             .lowpassToHz = 120},
                       Layer{.wave = Wave::Triangle, .duration = 0.4f, .pitch = {{0, 55}, {1, 40}},
                             .envelope = {0.01f, 0.3f, 0.3f, 0.12f}, .gain = 0.3f, .vibratoHz = 9,
                             .vibratoSemitones = 1},
                   }, 0.85f}});

  // Frog croak after a jump: "rib-bit".
  table.push_back({"Sound/frog_croak",
                   Effect{{
                       Layer{.wave = Wave::Square, .duration = 0.09f, .pitch = {{0, 260}, {1, 190}},
                             .envelope = {0.004f, 0.04f, 0.7f, 0.03f}, .gain = 0.5f, .duty = 0.3f, .vibratoHz = 45,
                             .vibratoSemitones = 1.5f, .lowpassFromHz = 1200},
                       Layer{.wave = Wave::Square, .start = 0.13f, .duration = 0.11f, .pitch = {{0, 300}, {1, 200}},
                             .envelope = {0.004f, 0.04f, 0.7f, 0.04f}, .gain = 0.5f, .duty = 0.3f, .vibratoHz = 45,
                             .vibratoSemitones = 1.5f, .lowpassFromHz = 1200},
                   }, 0.75f}});

  // A frog flattened by a cube: a wet squish and a last squeak.
  table.push_back({"Sound/frog_crush",
                   Effect{{
                       Layer{.wave = Wave::Noise, .duration = 0.16f, .pitch = {{0, 44100}},
                             .envelope = {0.002f, 0.14f, 0.1f, 0.04f}, .gain = 0.6f, .lowpassFromHz = 2500,
                             .lowpassToHz = 300},
                       Layer{.wave = Wave::Sine, .duration = 0.12f, .pitch = {{0, 500}, {1, 120}},
                             .envelope = {0.002f, 0.1f, 0.2f, 0.03f}, .gain = 0.5f},
                       Layer{.wave = Wave::Sine, .duration = 0.05f, .pitch = {{0, 900}, {1, 600}},
                             .envelope = {0.002f, 0.04f, 0.3f, 0.02f}, .gain = 0.2f},
                   }, 0.75f}});

  // Bee: a wavering buzz.
  table.push_back({"Sound/bee_buzz",
                   Effect{{
                       Layer{.wave = Wave::Saw, .duration = 0.45f, .pitch = {{0, 210}, {0.5f, 240}, {1, 200}},
                             .envelope = {0.05f, 0.1f, 0.8f, 0.1f}, .gain = 0.5f, .vibratoHz = 28,
                             .vibratoSemitones = 0.6f, .lowpassFromHz = 1600},
                       Layer{.wave = Wave::Square, .duration = 0.45f, .pitch = {{0, 420}, {0.5f, 480}, {1, 400}},
                             .envelope = {0.05f, 0.1f, 0.8f, 0.1f}, .gain = 0.12f, .duty = 0.2f, .vibratoHz = 28,
                             .vibratoSemitones = 0.6f, .lowpassFromHz = 2500},
                   }, 0.7f}});

  // Scorpion digging out: gritty bursts of dirt over a soft thump.
  table.push_back({"Sound/scorpion_dirt",
                   Effect{{
                       Layer{.wave = Wave::Noise, .duration = 0.07f, .pitch = {{0, 8000}},
                             .envelope = {0.002f, 0.06f, 0.2f, 0.02f}, .gain = 0.5f, .lowpassFromHz = 1800,
                             .lowpassToHz = 400},
                       Layer{.wave = Wave::Noise, .start = 0.09f, .duration = 0.07f, .pitch = {{0, 6000}},
                             .envelope = {0.002f, 0.06f, 0.2f, 0.02f}, .gain = 0.45f, .lowpassFromHz = 1600,
                             .lowpassToHz = 400},
                       Layer{.wave = Wave::Noise, .start = 0.18f, .duration = 0.1f, .pitch = {{0, 7000}},
                             .envelope = {0.002f, 0.08f, 0.2f, 0.04f}, .gain = 0.4f, .lowpassFromHz = 1500,
                             .lowpassToHz = 300},
                       Layer{.wave = Wave::Sine, .duration = 0.1f, .pitch = {{0, 120}, {1, 60}},
                             .envelope = {0.002f, 0.08f, 0.0f, 0.03f}, .gain = 0.5f},
                   }, 0.75f}});

  // Snake appearing: a hiss.
  table.push_back({"Sound/snake_spawn",
                   Effect{{
                       Layer{.wave = Wave::Noise, .duration = 0.35f, .pitch = {{0, 44100}},
                             .envelope = {0.08f, 0.1f, 0.7f, 0.1f}, .gain = 0.5f, .lowpassFromHz = 9000,
                             .lowpassToHz = 6000},
                       Layer{.wave = Wave::Sine, .duration = 0.04f, .pitch = {{0, 300}, {1, 500}},
                             .envelope = {0.002f, 0.03f, 0.2f, 0.02f}, .gain = 0.2f},
                   }, 0.7f}});

  // Shooter flower spitting a seed: a short "pfft" with a pop.
  table.push_back({"Sound/shoot",
                   Effect{{
                       Layer{.wave = Wave::Noise, .duration = 0.08f, .pitch = {{0, 44100}},
                             .envelope = {0.002f, 0.06f, 0.1f, 0.02f}, .gain = 0.45f, .lowpassFromHz = 5000,
                             .lowpassToHz = 900},
                       Layer{.wave = Wave::Sine, .duration = 0.07f, .pitch = {{0, 700}, {1, 260}},
                             .envelope = {0.002f, 0.05f, 0.2f, 0.02f}, .gain = 0.5f},
                   }, 0.7f}});

  // Rocket: a whoosh that rises.
  table.push_back({"Sound/rocket",
                   Effect{{
                       Layer{.wave = Wave::Noise, .duration = 0.45f, .pitch = {{0, 44100}},
                             .envelope = {0.05f, 0.2f, 0.7f, 0.1f}, .gain = 0.6f, .lowpassFromHz = 400,
                             .lowpassToHz = 5000},
                       Layer{.wave = Wave::Saw, .duration = 0.45f, .pitch = {{0, 200}, {1, 900}},
                             .envelope = {0.05f, 0.2f, 0.7f, 0.1f}, .gain = 0.2f, .lowpassFromHz = 1500},
                   }, 0.75f}});

  // Woop: a quick rising glide, for gifts and chests.
  table.push_back({"Sound/woop",
                   Effect{{
                       Layer{.wave = Wave::Triangle, .duration = 0.22f, .pitch = {{0, 300}, {1, 1200}},
                             .envelope = {0.01f, 0.05f, 0.9f, 0.06f}, .gain = 0.6f},
                       Layer{.wave = Wave::Square, .duration = 0.22f, .pitch = {{0, 600}, {1, 2400}},
                             .envelope = {0.01f, 0.05f, 0.8f, 0.06f}, .gain = 0.08f, .duty = 0.25f,
                             .lowpassFromHz = 3000},
                   }, 0.75f}});

  // Blink: one countdown tick.
  table.push_back({"Sound/blink",
                   Effect{{
                       Layer{.wave = Wave::Sine, .duration = 0.07f, .pitch = {{0, 1046.5f}},
                             .envelope = {0.002f, 0.06f, 0.3f, 0.05f}, .gain = 0.6f},
                       Layer{.wave = Wave::Square, .duration = 0.03f, .pitch = {{0, 2093}},
                             .envelope = {0.002f, 0.03f, 0.0f, 0.02f}, .gain = 0.08f, .lowpassFromHz = 5000},
                   }, 0.7f}});

  // Coin: a bright "cha-ching" with a metallic ring.
  table.push_back({"Sound/coin",
                   Effect{{
                       Layer{.wave = Wave::Triangle, .duration = 0.05f, .pitch = {{0, 1318.51f}},
                             .envelope = {0.002f, 0.02f, 0.8f, 0.01f}, .gain = 0.45f},
                       Layer{.wave = Wave::Triangle, .start = 0.05f, .duration = 0.25f, .pitch = {{0, 1975.53f}},
                             .envelope = {0.002f, 0.25f, 0.0f, 0.05f}, .gain = 0.45f},
                       Layer{.wave = Wave::Sine, .start = 0.05f, .duration = 0.01f, .pitch = {{0, 4186}},
                             .envelope = {0.001f, 0.2f, 0.0f, 0.2f}, .gain = 0.12f},
                   }, 0.75f}});

  // Hurt: a cube takes a hit, a falling "bwow" over a knock.
  table.push_back({"Sound/hurt",
                   Effect{{
                       Layer{.wave = Wave::Square, .duration = 0.2f, .pitch = {{0, 600}, {1, 150}},
                             .envelope = {0.003f, 0.1f, 0.6f, 0.05f}, .gain = 0.5f, .lowpassFromHz = 3000,
                             .lowpassToHz = 800},
                       Layer{.wave = Wave::Noise, .duration = 0.05f, .pitch = {{0, 44100}},
                             .envelope = {0.001f, 0.045f, 0.0f, 0.02f}, .gain = 0.4f, .lowpassFromHz = 4000},
                   }, 0.75f}});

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

  // The order of the push_back calls is the order in which the tool lists and renders the sounds;
  // lookups go by path, so moving an entry does not affect its seed. Many effects pair two layers
  // an octave apart with matching curve points: the cat's 520, 820, 430 has 1040, 1640, 860 above
  // it, and the alien's 400, 1400, 600 has 200, 700, 300 below it. Edit such curves together, or
  // the pair stops moving as one voice. Noise layers carry a pitch too: 44100, except in
  // "Sound/scorpion_dirt", which uses 6000 to 8000 for its gritty bursts.
  return table;
}

}  // namespace

// Gives access to the one shared table. It is handed out as a const reference, so callers can walk
// it or keep pointers to its entries but can't add to it; new sounds go into BuildTable. As the
// vector never grows after it is built, such pointers hold until the program's static objects are
// destroyed. Callers should bind the result to a reference, since storing it by value would copy
// every layer and note string holder.
const std::vector<SoundEntry>& SoundTable() {
  // Built on the first call rather than at program start, so code that runs during static
  // initialization can call this too. The language makes the first call exclusive: threads
  // arriving at the same time wait until the table is complete. If BuildTable throws, for instance
  // when memory runs out, the table counts as not built and the next call tries again. Later calls
  // only return what is there.
  static const std::vector<SoundEntry> table = BuildTable();
  return table;
}

// Makes the samples for one entry, of either kind, so callers need not know whether it is an
// Effect or a Song. The samples are returned by value and belong to the caller; nothing is cached
// here, so asking twice renders twice. The entry doesn't have to come from SoundTable: one built
// by hand works the same way, with its seed taken from whatever path it carries. Exceptions pass
// straight through, and the command line tool catches them for each sound so that the others still
// get written.
std::vector<float> RenderEntry(const SoundEntry& entry) {
  // Worked out before the visit because the lambda receives just the sound, not the entry and its
  // path. Two entries with equal sounds but different paths therefore hand different seeds to
  // Render.
  const uint32_t seed = PathSeed(entry.path);
  // The generic lambda is compiled once for each type the entry can hold, and overload resolution
  // picks the matching Render at compile time. A third kind of sound therefore needs its own
  // Render taking the sound and a seed, or this line stops compiling. std::visit also demands the
  // same return type from each of them. The sound is passed by const reference, so its layers or
  // parts are not copied on the way, and the seed is captured by value.
  return std::visit([seed](const auto& sound) { return Render(sound, seed); }, entry.sound);
}

}  // namespace sfx
