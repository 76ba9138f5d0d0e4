// The channel configuration: one enciphered data file shipped with the game
// ("kesh.bytes"), naming the channel, the publisher SDK's parameters, the
// order server addresses and the feature tags that steer the views.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace dapple {

enum class emSdkTag : uint32_t {
  PaidDownload = 1,
  ExitFromAndroid = 2,
  NoVideoAd = 4,
  HealthyGame = 8,
};

// "PaidDownload" -> the tag; nullopt for an unknown name.
std::optional<emSdkTag> SdkTagFromName(std::string_view name);
std::string_view SdkTagName(emSdkTag tag);

struct SdkConfig {
  std::string channelName;
  std::string channelId;
  std::map<std::string, std::string> appParams;
  std::string packageName;
  std::string statisticsId;
  std::string agentName;
  // Written as a list of tag names; unknown names are skipped when read.
  std::set<emSdkTag> tag;
  std::string requestOrderUrl;
  std::string queryOrderUrl;
  std::string confirmOrderUrl;
  std::string serviceInfo;

  uint32_t TagBits() const;
};

void to_json(nlohmann::json& j, const SdkConfig& config);
// Members missing from the text keep their defaults.
void from_json(const nlohmann::json& j, SdkConfig& config);

class SdkConfigManager_RunTime {
 public:
  // The Android class that receives the configuration.
  static constexpr const char* kConfigClass = "com.morvantasdk.sdkbridge.config.SdkConfig";
  static constexpr const char* kFileName = "kesh.bytes";

  // The configuration file's password (a build setting).
  static std::string_view secretKey();

  // Loaded on first use; a missing or damaged file gives one error line and a
  // configuration with no tags. Later reads return the same object.
  static const SdkConfig& config();
  // True when the file could not be loaded and config() is the default.
  static bool LoadFailed();
  // Reads, deciphers and parses the file; throws on any failure.
  static SdkConfig LoadConfig();
  // Hands the configuration to the Android side; any failure stops it with
  // "Sync SdkConfig Error!" and the game goes on.
  static void SyncConfig();
  static void SyncConfigPair(std::string_view configClass, const std::string& key, const std::string& value);

  // Where kFileName lives (the packaged, generated data folder); set at start-up.
  static std::filesystem::path FilePath();
  static void SetFolder(std::filesystem::path folder);
  // Forgets the loaded configuration (tests, and a changed folder).
  static void Reset();
  // Tests: use this configuration as if loaded.
  static void SetConfigForTesting(SdkConfig config);
};

class SdkTagUtil {
 public:
  // True when `tag` shares a bit with the configuration's tags. Never throws.
  static bool HasTag(emSdkTag tag);
  // By name ("HealthyGame"); an unknown name is false.
  static bool HasTag(std::string_view tagName);
};

enum class emChannel { None = 0, HuaWei = 1, Tolva = 2, TolvaUnion = 3, HuaWeiOversea = 4, All = 5 };

class ChannelManager {
 public:
  static ChannelManager& Instance();
  emChannel Channel = emChannel::TolvaUnion;
  const SdkConfig& config() const { return SdkConfigManager_RunTime::config(); }
};

}  // namespace dapple
