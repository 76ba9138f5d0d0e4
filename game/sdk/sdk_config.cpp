/*
 * Loads the channel configuration on first use, keeps one copy for the whole process and answers
 * tag questions from it. LoadConfig reads, deciphers and parses the file through from_json;
 * config() caches the result, or a default when that fails, in one state guarded by a mutex.
 * SetFolder has to run before the first config() call, or the default stays cached until SetFolder
 * or Reset clears it. SyncConfig passes the cached values to the Android class, and SdkTagUtil
 * tests tag bits.
 */
#include "game/sdk/sdk_config.h"

#include <array>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "engine/core/log.h"
#include "engine/platform/android_bridge.h"
#include "game/data/encrypt_handler.h"
#include "game/data/file_util.h"
#include "game/data/json_util.h"

#ifndef DD_CONFIG_SECRET_KEY
#error "DD_CONFIG_SECRET_KEY must come from the build settings"
#endif

namespace dapple {
namespace {

// Both directions of the name lookup read this table. A new tag needs a row here; without one it
// is skipped when the file is read and written out as an empty string.
constexpr std::array<std::pair<emSdkTag, std::string_view>, 4> kTagNames{{
    {emSdkTag::PaidDownload, "PaidDownload"},
    {emSdkTag::ExitFromAndroid, "ExitFromAndroid"},
    {emSdkTag::NoVideoAd, "NoVideoAd"},
    {emSdkTag::HealthyGame, "HealthyGame"},
}};

struct ConfigState {
  std::mutex lock;
  std::filesystem::path folder;
  std::optional<SdkConfig> loaded;
  bool loadFailed = false;
};

// Built on the first call, so it is ready even when another file's static initialiser asks for it.
ConfigState& State() {
  static ConfigState state;
  return state;
}

}  // namespace

std::optional<emSdkTag> SdkTagFromName(std::string_view name) {
  for (const auto& [tag, text] : kTagNames) {
    if (text == name) return tag;
  }
  return std::nullopt;
}

std::string_view SdkTagName(emSdkTag tag) {
  for (const auto& [value, text] : kTagNames) {
    if (value == tag) return text;
  }
  return {};
}

// The tags are distinct powers of two, so OR joins them without loss: PaidDownload (1) and
// NoVideoAd (4) give 5.
uint32_t SdkConfig::TagBits() const {
  uint32_t bits = 0;
  for (emSdkTag t : tag) bits |= static_cast<uint32_t>(t);
  return bits;
}

void to_json(nlohmann::json& j, const SdkConfig& c) {
  nlohmann::json tags = nlohmann::json::array();
  for (emSdkTag t : c.tag) tags.push_back(SdkTagName(t));
  j = nlohmann::json{{"channelName", c.channelName},         {"channelId", c.channelId},
                     {"appParams", c.appParams},             {"packageName", c.packageName},
                     {"statisticsId", c.statisticsId},       {"agentName", c.agentName},
                     {"tag", tags},                          {"requestOrderUrl", c.requestOrderUrl},
                     {"queryOrderUrl", c.queryOrderUrl},     {"confirmOrderUrl", c.confirmOrderUrl},
                     {"serviceInfo", c.serviceInfo}};
}

// A member of the wrong type throws, and one such member makes the whole load fail; c may be
// partly filled by then.
void from_json(const nlohmann::json& j, SdkConfig& c) {
  if (!j.is_object()) throw nlohmann::json::type_error::create(302, "configuration is not an object", &j);
  auto text = [&j](const char* name, std::string& out) {
    if (j.contains(name)) j.at(name).get_to(out);
  };
  text("channelName", c.channelName);
  text("channelId", c.channelId);
  // A null counts as missing here, while a null in one of the text members throws.
  if (j.contains("appParams") && !j.at("appParams").is_null()) j.at("appParams").get_to(c.appParams);
  text("packageName", c.packageName);
  text("statisticsId", c.statisticsId);
  text("agentName", c.agentName);
  if (j.contains("tag")) {
    if (!j.at("tag").is_array()) throw nlohmann::json::type_error::create(302, "tag is not a list", &j);
    c.tag.clear();
    for (const nlohmann::json& name : j.at("tag")) {
      // An unknown name costs only a log line, but an entry that is not a string makes get throw
      // and ends the parse.
      if (std::optional<emSdkTag> t = SdkTagFromName(name.get<std::string>())) {
        c.tag.insert(*t);
      } else {
        engine::Log::Warning("[SdkConfig] unknown tag " + name.dump() + " skipped");
      }
    }
  }
  text("requestOrderUrl", c.requestOrderUrl);
  text("queryOrderUrl", c.queryOrderUrl);
  text("confirmOrderUrl", c.confirmOrderUrl);
  text("serviceInfo", c.serviceInfo);
}

std::string_view SdkConfigManager_RunTime::secretKey() { return DD_CONFIG_SECRET_KEY; }

std::filesystem::path SdkConfigManager_RunTime::FilePath() {
  ConfigState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.folder / kFileName;
}

void SdkConfigManager_RunTime::SetFolder(std::filesystem::path folder) {
  ConfigState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.folder = std::move(folder);
  // Dropping the cache makes the next config() read from the new folder. References that config()
  // handed out earlier must not be used after this.
  state.loaded.reset();
  state.loadFailed = false;
}

void SdkConfigManager_RunTime::Reset() {
  ConfigState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.loaded.reset();
  state.loadFailed = false;
}

void SdkConfigManager_RunTime::SetConfigForTesting(SdkConfig config) {
  ConfigState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.loaded = std::move(config);
  state.loadFailed = false;
}

SdkConfig SdkConfigManager_RunTime::LoadConfig() {
  const std::string cipherText = FileUtil::ReadFile(FilePath());
  const std::string json = EncryptHandler::Decrypt(secretKey(), cipherText);
  return JsonUtil::ParseJson<SdkConfig>(json);
}

// Looks in the cache under the lock, loads without it, then locks again to store. FilePath() takes
// the same non-recursive mutex, so holding it across the load would deadlock. Two threads may both
// load; the first to store wins and the other returns that same object. The reference points into
// the shared state and holds until SetFolder or Reset.
const SdkConfig& SdkConfigManager_RunTime::config() {
  {
    ConfigState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.loaded) return *state.loaded;
  }
  SdkConfig loaded;
  bool failed = false;
  // With no folder set the path is the bare file name, whose parent is empty.
  if (FilePath().parent_path().empty()) {
    // Platform services never started (tools, tests of other parts): nothing to read.
    engine::Log::Info("[SdkConfig] no configuration folder set; going on with no channel tags");
    ConfigState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.loaded) {
      state.loaded = SdkConfig{};
      state.loadFailed = true;
    }
    return *state.loaded;
  }
  try {
    loaded = LoadConfig();
  } catch (const std::exception& error) {
    engine::Log::Error("[SdkConfig] cannot load " + FilePath().string() + " (" + error.what() +
                       "); going on with no channel tags");
    loaded = SdkConfig{};
    failed = true;
  }
  ConfigState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (!state.loaded) {
    state.loaded = std::move(loaded);
    state.loadFailed = failed;
  }
  return *state.loaded;
}

void SdkConfigManager_RunTime::SyncConfigPair(std::string_view configClass, const std::string& key,
                                              const std::string& value) {
  engine::AndroidBridge::Current().CallStaticMethod(configClass, "syncConfigPair", {key, value});
}

void SdkConfigManager_RunTime::SyncConfig() {
  try {
    // The file is read once; a damaged one stops the hand-over while the game goes on without tags.
    const SdkConfig& c = config();
    // LoadFailed() tells something only after config() has tried to load, so the call above must
    // stay first.
    if (LoadFailed()) throw std::runtime_error("no configuration");
    engine::AndroidBridge& bridge = engine::AndroidBridge::Current();
    bridge.CallStaticMethod(kConfigClass, "syncConfig", {c.channelName, c.channelId, c.packageName, c.statisticsId});
    for (const auto& [key, value] : c.appParams) SyncConfigPair(kConfigClass, key, value);
    bridge.CallStaticMethod(kConfigClass, "syncUrl", {c.requestOrderUrl, c.queryOrderUrl, c.confirmOrderUrl});
    bridge.CallStaticMethod(kConfigClass, "syncServiceInfo", {c.serviceInfo});
  } catch (const std::exception& error) {
    engine::Log::Error(std::string("Sync SdkConfig Error! (") + error.what() + ")");
  }
}

bool SdkConfigManager_RunTime::LoadFailed() {
  ConfigState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.loadFailed;
}

bool SdkTagUtil::HasTag(emSdkTag tag) {
  try {
    // With the bits at 5, asking for 4 gives 4 and so true; asking for 8 gives 0 and so false.
    return (SdkConfigManager_RunTime::config().TagBits() & static_cast<uint32_t>(tag)) != 0;
  } catch (const std::exception& error) {
    engine::Log::Error(std::string("[SdkConfig] tag lookup failed: ") + error.what());
    return false;
  }
}

bool SdkTagUtil::HasTag(std::string_view tagName) {
  std::optional<emSdkTag> tag = SdkTagFromName(tagName);
  // The name is resolved first, so an unknown one does not load the configuration.
  return tag && HasTag(*tag);
}

ChannelManager& ChannelManager::Instance() {
  static ChannelManager instance;
  return instance;
}

}  // namespace dapple
