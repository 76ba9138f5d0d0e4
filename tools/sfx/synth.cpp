// sfx synth: oscillators, envelopes, filters, the note-string sequencer and WAV output.
#include "synth.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace sfx {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// xorshift32: tiny and the same on every platform, so noise is bit-for-bit repeatable.
class Noise {
 public:
  // Xorshift maps zero to zero, so a zero seed would give constant output; a fixed non-zero state
  // replaces it.
  explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483647.5f - 1.0f;
  }

 private:
  uint32_t state_;
};

float EnvelopeLevel(const Envelope& e, float duration, float t) {
  auto held = [&](float u) {
    if (u < e.attack) return e.attack > 0 ? u / e.attack : 1.0f;
    u -= e.attack;
    // A zero decay never enters this branch, which keeps the division valid.
    if (u < e.decay) return 1.0f - (1.0f - e.sustain) * (u / e.decay);
    return e.sustain;
  };
  if (t < duration) return held(t);
  const float fromLevel = held(duration);
  if (e.release <= 0) return 0.0f;
  return std::max(0.0f, fromLevel * (1.0f - (t - duration) / e.release));
}

float PitchAt(const std::vector<PitchPoint>& points, float at) {
  if (points.empty()) return 440.0f;
  if (at <= points.front().at) return points.front().hz;
  for (size_t i = 1; i < points.size(); ++i) {
    const PitchPoint& a = points[i - 1];
    const PitchPoint& b = points[i];
    if (at <= b.at) {
      const float u = b.at > a.at ? (at - a.at) / (b.at - a.at) : 1.0f;
      // Halfway from 220 to 880 Hz gives 440, not 550. The ratio needs frequencies above zero.
      return a.hz * std::pow(b.hz / a.hz, u);  // even glide in semitones
    }
  }
  return points.back().hz;
}

// Mixes one layer into `out` starting at sample `offset`; samples past the end
// wrap to the start when `wrap`, else the buffer grows.
void MixLayer(const Layer& layer, uint32_t seed, std::vector<float>& out, size_t offset, bool wrap) {
  const float rate = static_cast<float>(kSampleRate);
  // The release is rendered after the duration, so the layer occupies both. With `wrap`, `out`
  // must already have its final, non-zero length, because it is the modulus below.
  const size_t count = static_cast<size_t>(std::ceil((layer.duration + layer.envelope.release) * rate));
  if (!wrap && out.size() < offset + count) out.resize(offset + count, 0.0f);
  Noise noise(seed);
  double phase = 0.0;
  float held = noise.Next();
  float filtered = 0.0f;
  const float duration = std::max(layer.duration, 1e-4f);
  for (size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / rate;
    // Clamping holds pitch and filter cutoff at their end values during the release.
    const float at = std::min(1.0f, t / duration);
    float hz = PitchAt(layer.pitch, at);
    if (layer.vibratoSemitones != 0.0f) {
      hz *= std::pow(2.0f, layer.vibratoSemitones * static_cast<float>(std::sin(kTwoPi * layer.vibratoHz * t)) / 12.0f);
    }
    const double previousPhase = phase;
    // Phase is accumulated instead of computed as hz * t, so a gliding or vibrating pitch never
    // makes the waveform jump.
    phase += hz / rate;
    const float p = static_cast<float>(phase - std::floor(phase));
    float v = 0.0f;
    switch (layer.wave) {
      case Wave::Sine: v = static_cast<float>(std::sin(kTwoPi * phase)); break;
      case Wave::Square: v = p < layer.duty ? 1.0f : -1.0f; break;
      case Wave::Triangle: v = 4.0f * std::abs(p - 0.5f) - 1.0f; break;
      case Wave::Saw: v = 2.0f * p - 1.0f; break;
      case Wave::Noise:
        // A new value is drawn whenever the phase enters a new cycle: at 11025 Hz each one lasts
        // four samples. At or above the sample rate, every sample gets its own.
        if (hz >= rate || std::floor(phase) != std::floor(previousPhase)) held = noise.Next();
        v = held;
        break;
    }
    if (layer.lowpassFromHz > 0.0f) {
      const float to = layer.lowpassToHz > 0.0f ? layer.lowpassToHz : layer.lowpassFromHz;
      // The cutoff sweeps by ratio, like the pitch: from 4000 to 1000 Hz it passes 2000 at the
      // halfway point.
      const float cutoff = layer.lowpassFromHz * std::pow(to / layer.lowpassFromHz, at);
      // One-pole low-pass: each sample moves the output by this fraction towards the input. A 1000
      // Hz cutoff gives about 0.13, and a higher cutoff follows the input more closely.
      const float alpha = 1.0f - std::exp(static_cast<float>(-kTwoPi) * cutoff / rate);
      filtered += alpha * (v - filtered);
      v = filtered;
    }
    size_t index = offset + i;
    // The modulo also copes with a tail longer than the whole loop, which goes round more than
    // once.
    if (wrap) index %= out.size();
    out[index] += v * layer.gain * EnvelopeLevel(layer.envelope, layer.duration, t);
  }
}

void Normalise(std::vector<float>& samples, float peak) {
  float loudest = 0.0f;
  for (float s : samples) loudest = std::max(loudest, std::abs(s));
  // Silent or empty buffers stay as they are; scaling them would divide by zero.
  if (loudest <= 0.0f) return;
  const float scale = peak / loudest;
  for (float& s : samples) s *= scale;
}

struct NoteEvent {
  int step;
  int steps;
  float hz;  // 0: rest
};

// Turns the string into events with running start positions: "C5:2 - | E5" gives starts 0, 2 and 3
// and a total of 4 steps. Rests are kept as events with hz 0.
std::vector<NoteEvent> ParseNotes(const std::string& notes, int& totalSteps) {
  std::vector<NoteEvent> events;
  std::string spaced = notes;
  std::replace(spaced.begin(), spaced.end(), '|', ' ');  // bar lines only help the reader
  std::istringstream in(spaced);
  std::string token;
  int step = 0;
  while (in >> token) {
    int steps = 1;
    std::string name = token;
    if (const size_t colon = token.find(':'); colon != std::string::npos) {
      name = token.substr(0, colon);
      const std::string count = token.substr(colon + 1);
      // std::stoi alone would accept "2x" or "-1", so everything but digits is refused first; zero
      // still passes and is caught below.
      if (count.empty() || !std::all_of(count.begin(), count.end(), [](unsigned char c) { return std::isdigit(c); })) {
        throw std::runtime_error("bad note length in '" + token + "'");
      }
      steps = std::stoi(count);
      if (steps <= 0) throw std::runtime_error("bad note length in '" + token + "'");
    }
    events.push_back({step, steps, name == "-" ? 0.0f : NoteFrequency(name)});
    step += steps;
  }
  totalSteps = step;
  return events;
}

}  // namespace

float NoteFrequency(const std::string& name) {
  static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() < 2) throw std::runtime_error("bad note '" + name + "'");
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') throw std::runtime_error("bad note '" + name + "'");
  int semitone = kSemitone[letter - 'A'];
  size_t i = 1;
  if (name[i] == '#') {
    ++semitone;
    ++i;
  } else if (name[i] == 'b') {
    --semitone;
    ++i;
  }
  // Exactly one digit must remain after the optional accidental, which limits octaves to 0 to 9.
  if (i + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) {
    throw std::runtime_error("bad note '" + name + "'");
  }
  const int octave = name[i] - '0';
  // Semitones from A4, where A is 9 above C. C5 gives 12 + 0 - 9 = 3, about 523.25 Hz; Cb4 has
  // semitone -1 and correctly lands on B3.
  const int fromA4 = (octave - 4) * 12 + semitone - 9;
  return 440.0f * std::pow(2.0f, static_cast<float>(fromA4) / 12.0f);
}

std::vector<float> Render(const Effect& effect, uint32_t seed) {
  std::vector<float> out;
  uint32_t layerSeed = seed;
  for (const Layer& layer : effect.layers) {
    // A negative start is clamped because converting a negative float to size_t is undefined.
    const size_t offset = static_cast<size_t>(std::max(0.0f, layer.start) * kSampleRate);
    MixLayer(layer, layerSeed, out, offset, false);
    // Each layer gets its own seed derived from the previous one, so appending a layer leaves the
    // noise of earlier ones unchanged.
    layerSeed = layerSeed * 1664525u + 1013904223u;
  }
  Normalise(out, effect.peak);
  return out;
}

std::vector<float> Render(const Song& song, uint32_t seed) {
  // At 120 bpm with 2 steps per beat, a step lasts 0.25 s, or 11025 samples.
  const double stepSeconds = 60.0 / song.bpm / song.stepsPerBeat;
  struct Parsed {
    std::vector<NoteEvent> events;
    int steps;
  };
  std::vector<Parsed> parsed;
  int songSteps = 0;
  // All parts are parsed before any mixing, since the longest one sets the loop length that the
  // buffer and wrapping depend on.
  for (const Part& part : song.parts) {
    Parsed p;
    p.events = ParseNotes(part.notes, p.steps);
    songSteps = std::max(songSteps, p.steps);
    parsed.push_back(std::move(p));
  }
  if (songSteps == 0) return {};
  std::vector<float> out(static_cast<size_t>(std::llround(songSteps * stepSeconds * kSampleRate)), 0.0f);
  uint32_t noteSeed = seed;
  for (size_t k = 0; k < song.parts.size(); ++k) {
    const Part& part = song.parts[k];
    const Parsed& p = parsed[k];
    // A part without steps would never advance the repeat loop below.
    if (p.steps == 0) continue;
    // A 3-step part in an 8-step song starts at 0, 3 and 6; notes of the last pass that would
    // begin at step 8 or later are dropped.
    for (int repeat = 0; repeat * p.steps < songSteps; ++repeat) {
      for (const NoteEvent& e : p.events) {
        const int step = repeat * p.steps + e.step;
        if (step >= songSteps) break;
        // The seed advances before the rest check, so turning a note into a rest does not alter
        // the noise of later notes.
        noteSeed = noteSeed * 1664525u + 1013904223u;
        if (e.hz <= 0.0f) continue;
        Layer layer;
        layer.wave = part.wave;
        layer.duration = static_cast<float>(e.steps * stepSeconds * part.gate);
        layer.pitch = {{0.0f, e.hz}};
        layer.envelope = part.envelope;
        layer.gain = part.gain;
        layer.duty = part.duty;
        layer.vibratoHz = part.vibratoHz;
        layer.vibratoSemitones = part.vibratoSemitones;
        layer.lowpassFromHz = part.lowpassHz;
        // The offset is computed from the absolute step, so rounding errors do not add up over the
        // song.
        MixLayer(layer, noteSeed, out, static_cast<size_t>(std::llround(step * stepSeconds * kSampleRate)), true);
      }
    }
  }
  Normalise(out, song.peak);
  return out;
}

bool WriteWav(const std::string& path, const std::vector<float>& samples, std::string& error) {
  SF_INFO info{};
  info.samplerate = kSampleRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    // No handle exists after a failed open, so the library's global error is read instead.
    error = sf_strerror(nullptr);
    return false;
  }
  // Samples beyond full scale are clamped in the 16-bit conversion instead of wrapping to the
  // opposite sign.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  const sf_count_t written = sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  const bool ok = written == static_cast<sf_count_t>(samples.size());
  // The message must be fetched before sf_close frees the handle.
  if (!ok) error = sf_strerror(file);
  sf_close(file);
  return ok;
}

}  // namespace sfx
