// AudioClip: one decoded sound as interleaved PCM (mono or stereo, 16-bit or
// float), plus the decoder that reads WAV and OGG files. A clip decoded from a
// file lets go of its PCM once the audio backend holds its own copy (OpenAL
// keeps one in its buffer) and reads the file again only if asked for it.
// A long file (the music) is not decoded at load at all: the backend streams
// it from the file a piece at a time.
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
  // Files whose PCM is larger than this are streamed, not decoded whole.
  static constexpr size_t kStreamedAboveBytes = 256 * 1024;

  // Clips made from code (tests, generated sounds). Samples are interleaved;
  // null with one error line when the layout is impossible.
  static std::unique_ptr<AudioClip> FromSamples(std::string name, int channels, int sampleRate,
                                                std::vector<int16_t> samples);
  static std::unique_ptr<AudioClip> FromSamples(std::string name, int channels, int sampleRate,
                                                std::vector<float> samples);
  // Decodes a WAV/OGG/FLAC file. Integer files become 16-bit, float files stay
  // float. Null with one error line when the file is missing or unreadable.
  // A file of more than kStreamedAboveBytes of PCM is only opened for its
  // layout: the clip is streamed() and its PCM is read only if asked for.
  static std::unique_ptr<AudioClip> Decode(const std::string& filePath, std::string name);

  ~AudioClip() override;

  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  SampleFormat format() const { return format_; }
  size_t frames() const { return frames_; }
  // Seconds at pitch 1.
  float length() const { return sampleRate_ > 0 ? static_cast<float>(static_cast<double>(frames_) / sampleRate_) : 0.0f; }
  // The PCM; decoded again from the clip's file when it was released.
  const std::vector<int16_t>& samples16() const;
  const std::vector<float>& samplesFloat() const;
  // Largest absolute sample, 0..1.
  float Peak() const;

  // Drops the PCM (the backend keeps what it needs). Only a clip decoded from
  // a file can: false for clips made in code, which have nothing to read back.
  bool ReleaseSamples();
  // Played from its file a piece at a time (see kStreamedAboveBytes).
  bool streamed() const { return streamed_; }
  // The file the clip was decoded from; empty for clips made in code.
  const std::string& sourceFile() const { return sourceFile_; }
  // Whether the PCM is in memory now.
  bool samplesHeld() const { return !samples16_.empty() || !samplesFloat_.empty(); }

 private:
  AudioClip() = default;
  // Reads the released PCM back from sourceFile_ (one error line if it cannot).
  void DecodeAgain() const;

  int channels_ = 1;
  int sampleRate_ = 0;
  SampleFormat format_ = SampleFormat::Int16;
  size_t frames_ = 0;
  std::string sourceFile_;  // empty for clips made in code
  bool streamed_ = false;
  // Mutable: released PCM is read back on demand through the const accessors.
  mutable std::vector<int16_t> samples16_;
  mutable std::vector<float> samplesFloat_;
};

}  // namespace engine
