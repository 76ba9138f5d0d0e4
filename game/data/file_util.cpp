/*
 * Reads a whole file in binary mode, so line endings and all other bytes arrive unchanged, and
 * reports failure as a runtime_error naming the path.
 */
#include "game/data/file_util.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace dapple {

std::string FileUtil::ReadFile(const std::filesystem::path& path) {
  std::error_code ec;
  // The error_code overload does not throw filesystem_error; a directory is refused here too.
  if (!std::filesystem::is_regular_file(path, ec)) throw std::runtime_error("no such file: " + path.string());
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + path.string());
  return text;
}

}  // namespace dapple
