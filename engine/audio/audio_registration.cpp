// Template support: AudioSource and its settable fields. A clip is named by
// its resource path ("clip": "Sound/water"); a missing clip logs once and the
// source stays silent.
#include <nlohmann/json.hpp>

#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/resources/component_registry.h"

namespace engine {

void RegisterAudioComponents() {
  ComponentRegistry::Main()
      .Register<AudioSource>("AudioSource")
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("mute", &AudioSource::mute)
      .Setter("clip",
              [](AudioSource& source, const nlohmann::json& value, FieldContext&) {
                if (value.is_null()) {
                  source.clip = nullptr;
                  return true;
                }
                if (!value.is_string()) return false;
                source.clip = AudioClips::Load(value.get<std::string>());
                return true;
              })
      .Setter("channel", [](AudioSource& source, const nlohmann::json& value, FieldContext&) {
        if (value == "music") {
          source.channel = AudioChannel::Music;
        } else if (value == "sfx") {
          source.channel = AudioChannel::Sfx;
        } else {
          return false;
        }
        return true;
      });
}

}  // namespace engine
