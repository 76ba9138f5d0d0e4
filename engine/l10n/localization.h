// Localization: term key -> text in the current language. Each language is one
// JSON table "<assets>/l10n/<Language>.json" (an object of key -> text), read
// when the language is first used. English is the fallback for unknown
// languages and for keys a table lacks; each such gap is reported once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine {

class Localization {
 public:
  static constexpr std::string_view kFallbackLanguage = "English";
  // A table larger than this is refused: the real ones are tens of kilobytes.
  static constexpr uintmax_t kMaxTableBytes = 8u << 20;

  using LanguageChangedListener = std::function<void(const std::string& language)>;

  Localization();
  Localization(const Localization&) = delete;
  Localization& operator=(const Localization&) = delete;

  // The instance the game uses; the app points it at the packaged assets.
  static Localization& Main();

  // Uses "<assetsFolder>/l10n/" from now on: forgets loaded tables and reloads
  // the current language. False (with a warning) when there is no English table.
  bool SetAssetsFolder(const std::filesystem::path& assetsFolder);
  const std::filesystem::path& AssetsFolder() const { return assetsFolder_; }

  // Switches to `language` (a table name such as "ChineseSimplified"). An
  // unknown or unreadable language logs one warning, switches to English and
  // returns false. Listeners hear of every actual change.
  bool SetCurrentLanguage(std::string_view language);
  const std::string& CurrentLanguage() const { return current_; }
  // Names of the tables present in the l10n folder, sorted.
  std::vector<std::string> AvailableLanguages() const;

  // The text of `key` in the current language; English when the current table
  // lacks it; the key itself when English lacks it too.
  std::string Get(std::string_view key);
  bool HasTerm(std::string_view key) const;

  // Get(key) with "{0}", "{1}", ... replaced by the arguments (text or numbers).
  template <typename... Args>
  std::string Format(std::string_view key, const Args&... args) {
    const std::string values[] = {std::string(), ToText(args)...};
    return FormatText(Get(key), std::span<const std::string>(values).subspan(1));
  }

  // Returns an id for RemoveLanguageChangedListener.
  int AddLanguageChangedListener(LanguageChangedListener listener);
  void RemoveLanguageChangedListener(int id);

  // Replaces "{N}" by arguments[N]; placeholders without an argument stay as written.
  static std::string FormatText(std::string_view pattern, std::span<const std::string> arguments);
  static std::string ToText(std::string_view text) { return std::string(text); }
  static std::string ToText(const char* text) { return text ? std::string(text) : std::string(); }
  static std::string ToText(const std::string& text) { return text; }
  // Shortest text that reads back as the same number: 2.5f -> "2.5", 3.0 -> "3".
  static std::string ToText(double number);
  static std::string ToText(float number);
  static std::string ToText(int64_t number);
  template <typename T>
    requires std::is_arithmetic_v<T>
  static std::string ToText(T number) {
    if constexpr (std::is_floating_point_v<T>) return ToText(static_cast<double>(number));  // long double
    else if constexpr (std::is_same_v<T, bool>) return number ? "true" : "false";
    else if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t)) return std::to_string(number);
    else return ToText(static_cast<int64_t>(number));
  }

 private:
  using Table = std::unordered_map<std::string, std::string>;

  // The table of `language`, loading it on first use; nullptr when unusable,
  // with the reason in `problem` when given.
  const Table* FindTable(const std::string& language, std::string* problem = nullptr);
  void NotifyChanged();

  std::filesystem::path assetsFolder_;
  std::string current_{kFallbackLanguage};
  std::map<std::string, Table, std::less<>> tables_;
  std::map<std::string, std::string, std::less<>> unusableLanguages_;  // language -> why
  std::set<std::string, std::less<>> reportedGaps_;  // "<language>/<key>" already warned about
  std::vector<std::pair<int, LanguageChangedListener>> listeners_;
  int nextListenerId_ = 1;
};

}  // namespace engine
