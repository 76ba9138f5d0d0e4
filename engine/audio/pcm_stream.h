// PcmStream: reads a sound file a piece at a time, for sounds too long to be
// worth holding whole (the music). It hands out the same frames AudioClip's
// decoder would, in 16-bit or float, and starts over at the end when looping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

class PcmStream {
 public:
  PcmStream() = default;
  ~PcmStream();
  PcmStream(const PcmStream&) = delete;
  PcmStream& operator=(const PcmStream&) = delete;

  // Opens `path`; false (after one error line) when it cannot be read or its
  // layout is not the expected one (the clip's, fixed when it was loaded).
  bool Open(const std::string& path, int channels, int sampleRate);
  void Close();
  bool open() const { return file_ != nullptr; }

  // Up to `frames` interleaved frames into `out`; fewer only at the end of a
  // stream that does not loop (0 once it is over). A looping stream goes on
  // from the first frame after the last.
  size_t Read(int16_t* out, size_t frames, bool loop);
  size_t Read(float* out, size_t frames, bool loop);

 private:
  template <class Sample>
  size_t ReadFrames(Sample* out, size_t frames, bool loop);

  void* file_ = nullptr;  // SNDFILE, kept out of this header
  int channels_ = 0;
};

}  // namespace engine
