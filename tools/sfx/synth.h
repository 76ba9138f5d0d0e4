// sfx synth: a tiny offline synthesiser. Effects are layers of oscillators
// (sine, square, triangle, saw, noise) with envelopes, pitch curves, vibrato and
// a sweeping low-pass; songs are note strings played by such voices. Output is
// mono float at kSampleRate, written as 16-bit WAV.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sfx {

inline constexpr int kSampleRate = 44100;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// Attack to full level, decay to `sustain`, hold until the note's duration is
// over, then release to silence. Seconds.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.05f;
  float sustain = 0.7f;
  float release = 0.05f;
};

// Frequency at a moment of the layer, `at` in 0..1 of its duration. Between
// points the pitch glides evenly in semitones.
struct PitchPoint {
  float at;
  float hz;
};

struct Layer {
  Wave wave = Wave::Sine;
  float start = 0.0f;     // seconds from the sound's beginning
  float duration = 0.1f;  // seconds before the release begins
  std::vector<PitchPoint> pitch{{0.0f, 440.0f}};  // for noise: how often a new value is drawn
  Envelope envelope;
  float gain = 0.5f;
  float duty = 0.5f;            // square: fraction of the period that is high
  float vibratoHz = 0.0f;
  float vibratoSemitones = 0.0f;
  float lowpassFromHz = 0.0f;   // 0: no filter
  float lowpassToHz = 0.0f;     // 0: stays at lowpassFromHz
};

// An effect: layers mixed, then scaled so the loudest sample reaches `peak`.
struct Effect {
  std::vector<Layer> layers;
  float peak = 0.8f;
};

// A part of a song: one voice playing a note string. Tokens are note names with
// an octave ("C5", "F#4", "Bb3") or "-" for a rest, each optionally ":n" to last
// n steps (default 1); "|" bar lines are ignored. A part shorter than the song
// repeats.
struct Part {
  Wave wave = Wave::Square;
  Envelope envelope;
  float gain = 0.3f;
  float duty = 0.5f;
  float gate = 0.85f;  // fraction of a note's steps it sounds before its release
  float vibratoHz = 0.0f;
  float vibratoSemitones = 0.0f;
  float lowpassHz = 0.0f;
  std::string notes;
};

// A loop: the tails of the last notes wrap round to the start, so it repeats seamlessly.
struct Song {
  float bpm = 120.0f;
  int stepsPerBeat = 2;
  std::vector<Part> parts;
  float peak = 0.7f;
};

std::vector<float> Render(const Effect& effect, uint32_t seed);
// Throws std::runtime_error on a malformed note string.
std::vector<float> Render(const Song& song, uint32_t seed);

// Frequency of a note name such as "A4" (440 Hz); throws on a bad name.
float NoteFrequency(const std::string& name);

// Writes 16-bit mono PCM; false (and `error` says why) when the file cannot be written.
bool WriteWav(const std::string& path, const std::vector<float>& samples, std::string& error);

}  // namespace sfx
