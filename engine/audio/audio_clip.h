// AudioClip: one decoded sound held in memory as interleaved PCM (mono or
// stereo, 16-bit or float), plus the decoder that reads WAV and OGG files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

enum class SampleFormat { Int16, Float32 };

class AudioClip : public Object {
 public:
  static constexpr int kMaxChannels = 2;

  // Clips made from code (tests, generated sounds). Samples are interleaved;
  // null with one error line when the layout is impossible.
  static std::unique_ptr<AudioClip> FromSamples(std::string name, int channels, int sampleRate,
                                                std::vector<int16_t> samples);
  static std::unique_ptr<AudioClip> FromSamples(std::string name, int channels, int sampleRate,
                                                std::vector<float> samples);
  // Decodes a WAV/OGG/FLAC file. Integer files become 16-bit, float files stay
  // float. Null with one error line when the file is missing or unreadable.
  static std::unique_ptr<AudioClip> Decode(const std::string& filePath, std::string name);

  ~AudioClip() override;

  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  SampleFormat format() const { return format_; }
  size_t frames() const { return frames_; }
  // Seconds at pitch 1.
  float length() const { return sampleRate_ > 0 ? static_cast<float>(static_cast<double>(frames_) / sampleRate_) : 0.0f; }
  const std::vector<int16_t>& samples16() const { return samples16_; }
  const std::vector<float>& samplesFloat() const { return samplesFloat_; }
  // Largest absolute sample, 0..1.
  float Peak() const;

 private:
  AudioClip() = default;
  static bool CheckLayout(const std::string& name, int channels, int sampleRate, size_t sampleCount);

  int channels_ = 1;
  int sampleRate_ = 0;
  SampleFormat format_ = SampleFormat::Int16;
  size_t frames_ = 0;
  std::vector<int16_t> samples16_;
  std::vector<float> samplesFloat_;
};

}  // namespace engine
