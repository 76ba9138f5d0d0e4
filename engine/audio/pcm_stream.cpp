// PcmStream over libsndfile.
#include "engine/audio/pcm_stream.h"

#include <sndfile.h>

#include "engine/core/log.h"

namespace engine {

namespace {
SNDFILE* AsFile(void* f) { return static_cast<SNDFILE*>(f); }

sf_count_t ReadSome(SNDFILE* file, int16_t* out, sf_count_t frames) { return sf_readf_short(file, out, frames); }
sf_count_t ReadSome(SNDFILE* file, float* out, sf_count_t frames) { return sf_readf_float(file, out, frames); }
}  // namespace

PcmStream::~PcmStream() { Close(); }

bool PcmStream::Open(const std::string& path, int channels, int sampleRate) {
  // Closing first means a failed open leaves the stream closed, not still reading the previous
  // file.
  Close();
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    // With no handle to ask, a null argument makes libsndfile describe its most recent open
    // failure.
    Log::Error("Audio stream: cannot read '" + path + "': " + sf_strerror(nullptr));
    return false;
  }
  // ReadFrames writes this many channels per frame into memory the caller sized, so a different
  // count could overrun it.
  if (info.channels != channels || info.samplerate != sampleRate || info.frames <= 0) {
    Log::Error("Audio stream: '" + path + "' changed its layout since it was loaded");
    sf_close(file);
    return false;
  }
  file_ = file;
  channels_ = channels;
  return true;
}

void PcmStream::Close() {
  if (file_) sf_close(AsFile(file_));
  // Clearing the pointer lets Close run again harmlessly, as Open and the destructor both call it.
  file_ = nullptr;
}

size_t PcmStream::Read(int16_t* out, size_t frames, bool loop) { return ReadFrames(out, frames, loop); }
size_t PcmStream::Read(float* out, size_t frames, bool loop) { return ReadFrames(out, frames, loop); }

// Keeps reading until the request is met, rewinding at each end when looping. A 100-frame file
// asked for 250 gives 100, 100 and 50.
template <class Sample>
size_t PcmStream::ReadFrames(Sample* out, size_t frames, bool loop) {
  if (!file_) return 0;
  size_t done = 0;
  bool restarted = false;  // one start-over per call: a file that yields nothing cannot spin
  while (done < frames) {
    const sf_count_t got = ReadSome(AsFile(file_), out + done * static_cast<size_t>(channels_),
                                    static_cast<sf_count_t>(frames - done));
    if (got > 0) {
      done += static_cast<size_t>(got);
      restarted = false;
      continue;
    }
    // Only a successful read clears the flag, so two empty reads in a row end the loop.
    if (!loop || restarted || sf_seek(AsFile(file_), 0, SEEK_SET) < 0) break;
    restarted = true;
  }
  return done;
}

}  // namespace engine
