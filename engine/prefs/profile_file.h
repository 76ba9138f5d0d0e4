// ProfileFile: the on-disk form of the preference store and the crash-safe way
// it is written. A file is a small JSON envelope holding a format version, a
// SHA-256 of the canonical payload and the payload itself, so a torn, empty or
// edited file is recognised on load instead of being half-read.
//
// Writing never touches the current file in place: the new bytes go to a temp
// file in the same folder, which is flushed to disk and then renamed over the
// main file; the folder is synced so the rename itself is durable. Before that
// rename the current main file (when known to be good) becomes the backup via a
// hard link and a rename, so at every instant the main name points at a whole
// old or whole new file and the backup at a whole earlier one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class ProfileFile {
 public:
  static constexpr int kFormatVersion = 1;
  static constexpr std::string_view kFormatName = "dapple-profile";
  // A real profile is a few kilobytes; anything past this is not one of ours.
  static constexpr size_t kMaxFileBytes = 1 << 20;
  // Deeper JSON than this is refused before anything walks it recursively.
  static constexpr int kMaxDepth = 64;

  // Damaged: the bytes are not a whole profile (safe to move aside).
  // Unreadable: the bytes could not be read at all (permissions, I/O error, not
  // a regular file); the data may well be fine, so nobody may touch the file.
  enum class Status { Ok, Missing, Damaged, Unreadable };
  struct ReadResult {
    Status status = Status::Missing;
    std::string payload;  // the canonical payload when Ok
    std::string problem;  // what is wrong otherwise, e.g. "checksum mismatch"
  };

  // `payload` must be canonical JSON text (nlohmann's compact dump of a value).
  static std::string Encode(std::string_view payload);
  static ReadResult Decode(std::string_view bytes);

  // Opens only regular files (never blocks on a FIFO or reads a device) and
  // reads at most kMaxFileBytes + 1 bytes.
  static ReadResult Read(const std::filesystem::path& path);

  // Writes `bytes` to `path` as described above. With `rotateBackup` the file
  // now at `path` becomes `backupPath` first. On failure returns false and sets
  // `error`; the file at `path` is then still the previous one.
  static bool WriteAtomically(const std::filesystem::path& path, const std::filesystem::path& backupPath,
                              bool rotateBackup, std::string_view bytes, std::string& error);

  // Renames a damaged file to "<name>.damaged-<UTC timestamp>" (unique) so it
  // can be looked at later; returns the new path, or empty when renaming failed.
  static std::filesystem::path SetAside(const std::filesystem::path& path);

  // Moves the profile `fileName` and its backup from `oldFolder` into
  // `newFolder`, once: only while `newFolder` holds no profile of that name
  // and `oldFolder` does. Backup first, so a kill in between leaves the main
  // file to be moved at the next start. False (with `error`) when a rename
  // failed; the files then stay where they were.
  static bool MoveFromOldFolder(const std::filesystem::path& oldFolder, const std::filesystem::path& newFolder,
                                std::string_view fileName, std::string& error);

  // Names of the helper files next to `path`.
  static std::filesystem::path TempPathFor(const std::filesystem::path& path);

  // Lowercase hex SHA-256 of `data`.
  static std::string Sha256Hex(std::string_view data);
};

}  // namespace engine
