// Localization: table loading, fallbacks and placeholder formatting.
#include "engine/l10n/localization.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Table names become file names, so only plain names are accepted.
bool IsPlainName(std::string_view name) {
  // The limits work on the name alone: dots, slashes and non-ASCII letters fail the test below, so
  // "../English" is refused, and so are an empty name and one of 65 characters.
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

}  // namespace

Localization::Localization() = default;

Localization& Localization::Main() {
  static Localization localization;
  return localization;
}

bool Localization::SetAssetsFolder(const fs::path& assetsFolder) {
  assetsFolder_ = assetsFolder;
  // Loaded tables, refusals and reported gaps all depend on the folder, so they go together. A
  // language refused under the old folder gets a new try.
  tables_.clear();
  unusableLanguages_.clear();
  reportedGaps_.clear();
  std::string problem;
  const bool haveEnglish = FindTable(std::string(kFallbackLanguage), &problem) != nullptr;
  if (!haveEnglish) Log::Warning("Localization: no English table (" + problem + "); texts will show their keys");
  // English was already tried above. Any other language is selected again, which loads its table;
  // if the new folder lacks it, current_ falls back to English and the listeners are called.
  if (current_ != kFallbackLanguage) SetCurrentLanguage(std::string(current_));
  return haveEnglish;
}

// Both results are remembered: a table in tables_, a refusal with its reason in
// unusableLanguages_. The file is therefore read at most once until SetAssetsFolder clears them.
// Map nodes do not move, so the returned pointer outlives the loading of further languages, but
// not that clearing.
const Localization::Table* Localization::FindTable(const std::string& language, std::string* problem) {
  auto found = tables_.find(language);
  if (found != tables_.end()) return &found->second;
  auto unusable = unusableLanguages_.find(language);
  if (unusable != unusableLanguages_.end()) {
    if (problem) *problem = unusable->second;
    return nullptr;
  }
  auto refuse = [&](std::string why) -> const Table* {
    // Copied out first, because the next line moves the text into the map.
    if (problem) *problem = why;
    unusableLanguages_.emplace(language, std::move(why));
    return nullptr;
  };
  // Must come before the path is built, since the name becomes part of it.
  if (!IsPlainName(language)) return refuse("not a table name");
  if (assetsFolder_.empty()) return refuse("no assets folder set");

  const fs::path path = assetsFolder_ / "l10n" / (language + ".json");
  // Only a regular file of a sane size: a FIFO or device would block or never end.
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return refuse("no table '" + path.string() + "'");
  if (!fs::is_regular_file(status)) return refuse("'" + path.string() + "' is not a regular file");
  const uintmax_t size = fs::file_size(path, ec);
  // ec is tested first: on failure file_size returns the largest value, which would otherwise be
  // reported as a file that is too large.
  if (ec || size > kMaxTableBytes) {
    return refuse("'" + path.string() + "' is " + (ec ? ec.message() : "larger than " + std::to_string(kMaxTableBytes) +
                                                                     " bytes"));
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return refuse("no table '" + path.string() + "'");
  // With parentheses instead of braces this would declare a function, not a string.
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(bytes);
  } catch (const nlohmann::json::exception& e) {
    // what() reads "[json.exception.parse_error.101] parse error at line 3, column 5: ..."
    std::string message = e.what();
    if (const size_t bracket = message.find("] "); bracket != std::string::npos) message.erase(0, bracket + 2);
    return refuse("'" + path.string() + "' is not valid JSON: " + message);
  }
  if (!document.is_object()) return refuse("'" + path.string() + "' is not a JSON object of term texts");

  Table table;
  int skipped = 0;
  for (auto& [key, text] : document.items()) {
    // A skipped entry is simply absent from the table, so Get treats its key as a gap.
    if (text.is_string()) table.emplace(key, text.get<std::string>());
    else ++skipped;
  }
  if (skipped > 0) {
    Log::Warning("Localization: '" + path.string() + "' has " + std::to_string(skipped) +
                 " entries that are not text; skipped them");
  }
  return &tables_.emplace(language, std::move(table)).first->second;
}

bool Localization::SetCurrentLanguage(std::string_view language) {
  const std::string previous = current_;
  // Copied because `language` may view current_ itself, which is overwritten below.
  const std::string wanted(language);
  std::string problem;
  const bool known = FindTable(wanted, &problem) != nullptr;
  if (known) {
    current_ = wanted;
  } else {
    Log::Warning("Localization: unknown language '" + wanted + "' (" + problem + "); using English");
    current_ = std::string(kFallbackLanguage);
  }
  // An unknown name while English is current changes nothing and calls no listener; the same name
  // while another language is current switches to English and does.
  if (current_ != previous) NotifyChanged();
  return known;
}

std::vector<std::string> Localization::AvailableLanguages() const {
  std::vector<std::string> names;
  std::error_code ec;
  // With an error code instead of exceptions, a missing folder gives an empty list, and a failure
  // midway ends the loop with the names found so far. Only names are checked here, so a listed
  // table may still be refused when it is loaded.
  for (fs::directory_iterator it(assetsFolder_ / "l10n", ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    if (path.extension() == ".json" && IsPlainName(path.stem().string())) names.push_back(path.stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Localization::Get(std::string_view key) {
  if (const Table* table = FindTable(current_)) {
    auto it = table->find(std::string(key));
    if (it != table->end()) return it->second;
  }
  // insert().second is true only the first time this language and key miss. It is taken before the
  // English lookup, so one entry covers both warnings below.
  const bool reportNow = reportedGaps_.insert(current_ + "/" + std::string(key)).second;
  if (current_ != kFallbackLanguage) {
    if (const Table* english = FindTable(std::string(kFallbackLanguage))) {
      auto it = english->find(std::string(key));
      if (it != english->end()) {
        if (reportNow) {
          Log::Warning("Localization: no term '" + std::string(key) + "' in " + current_ + "; using the English text");
        }
        return it->second;
      }
    }
  }
  if (reportNow) Log::Warning("Localization: unknown term key '" + std::string(key) + "'; showing the key");
  return std::string(key);
}

// Looks only in the already loaded table of the current language. It neither loads one nor tries
// English, so it can be false for a key that Get still finds a text for.
bool Localization::HasTerm(std::string_view key) const {
  auto table = tables_.find(current_);
  return table != tables_.end() && table->second.count(std::string(key)) > 0;
}

int Localization::AddLanguageChangedListener(LanguageChangedListener listener) {
  // Ids count up and are not reused after removal, so an old id cannot remove a later listener.
  const int id = nextListenerId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void Localization::RemoveLanguageChangedListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void Localization::NotifyChanged() {
  // A copy, so a listener may add or remove listeners while being called.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    // An earlier listener may have removed this one since the copy was made. One added during the
    // calls is not in the copy and waits for the next change.
    const bool stillListening =
        std::any_of(listeners_.begin(), listeners_.end(), [id = id](const auto& entry) { return entry.first == id; });
    if (stillListening && listener) listener(current_);
  }
}

std::string Localization::FormatText(std::string_view pattern, std::span<const std::string> arguments) {
  std::string out;
  out.reserve(pattern.size());
  size_t i = 0;
  while (i < pattern.size()) {
    if (pattern[i] == '{') {
      const size_t close = pattern.find('}', i + 1);
      // At least one character and at most three between the braces: "{0}" has close - i = 2,
      // "{123}" has 4, and "{}" is left as text.
      if (close != std::string_view::npos && close > i + 1 && close - i <= 4) {
        size_t index = 0;
        const char* first = pattern.data() + i + 1;
        const char* last = pattern.data() + close;
        auto [end, ec] = std::from_chars(first, last, index);
        // end == last demands digits up to the brace, so "{1x}" stays as written.
        if (ec == std::errc() && end == last && index < arguments.size()) {
          out += arguments[index];
          i = close + 1;
          continue;
        }
      }
    }
    // Only one character is copied before scanning goes on, so in "{{0}}" the outer brace is kept
    // and the inner placeholder is still replaced. Inserted arguments are not scanned again.
    out += pattern[i];
    ++i;
  }
  return out;
}

std::string Localization::ToText(double number) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
  return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

// Kept apart from the double version because widening would expose extra digits: 0.1f would print
// as 0.10000000149011612.
std::string Localization::ToText(float number) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
  return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

std::string Localization::ToText(int64_t number) { return std::to_string(number); }

}  // namespace engine
