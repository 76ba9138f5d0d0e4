// FileUtil: whole files as text.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace dapple {

class FileUtil {
 public:
  // The whole file. Throws std::runtime_error when it is missing or unreadable.
  // Packaged assets are plain files on every platform the game builds for.
  static std::string ReadFile(const std::filesystem::path& path);
};

}  // namespace dapple
