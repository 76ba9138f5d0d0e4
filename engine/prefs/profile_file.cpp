// ProfileFile: envelope, checksum and the temp-file-and-rename write.
#include "engine/prefs/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string ErrnoText(std::string_view what, const fs::path& path) {
  return std::string(what) + " '" + path.string() + "': " + std::strerror(errno);
}

// Writes all of `bytes` to `fd`, riding out short writes and signals.
bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Creates `path` with `bytes` and forces it to disk before returning.
bool WriteDurable(const fs::path& path, std::string_view bytes, std::string& error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = ErrnoText("cannot create", path);
    return false;
  }
  if (!WriteAll(fd, bytes)) {
    error = ErrnoText("cannot write", path);
    ::close(fd);
    return false;
  }
  if (::fsync(fd) != 0) {
    error = ErrnoText("cannot sync", path);
    ::close(fd);
    return false;
  }
  if (::close(fd) != 0) {
    error = ErrnoText("cannot close", path);
    return false;
  }
  return true;
}

bool SyncFolder(const fs::path& folder, std::string& error) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = ErrnoText("cannot open folder", folder);
    return false;
  }
  bool ok = ::fsync(fd) == 0;
  if (!ok) error = ErrnoText("cannot sync folder", folder);
  ::close(fd);
  return ok;
}

// Reads a regular file of at most `limit` bytes. On failure sets `problem`;
// `unreadable` tells a read fault (the file is left alone) from a file that is
// too large to be ours (treated as damaged).
bool ReadWhole(const fs::path& path, size_t limit, std::string& out, int& errorNumber, std::string& problem,
               bool& unreadable) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    errorNumber = errno;
    problem = std::string("unreadable: ") + std::strerror(errorNumber);
    unreadable = true;
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    errorNumber = 0;
    problem = "not a regular file";
    unreadable = true;
    ::close(fd);
    return false;
  }
  if (static_cast<uint64_t>(info.st_size) > limit) {
    problem = "too large (" + std::to_string(info.st_size) + " bytes, the limit is " + std::to_string(limit) + ")";
    unreadable = false;
    ::close(fd);
    return false;
  }
  out.clear();
  out.reserve(static_cast<size_t>(info.st_size));
  char buffer[16384];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      errorNumber = errno;
      problem = std::string("unreadable: ") + std::strerror(errorNumber);
      unreadable = true;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
    if (out.size() > limit) {  // grew while being read
      problem = "too large (over " + std::to_string(limit) + " bytes)";
      unreadable = false;
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

// Makes `to` a durable copy of `from`; used where hard links are not supported.
bool CopyDurable(const fs::path& from, const fs::path& to, std::string& error) {
  std::string bytes;
  int errorNumber = 0;
  std::string problem;
  bool unreadable = false;
  if (!ReadWhole(from, ProfileFile::kMaxFileBytes, bytes, errorNumber, problem, unreadable)) {
    error = "cannot read '" + from.string() + "': " + problem;
    return false;
  }
  return WriteDurable(to, bytes, error);
}

}  // namespace

std::string ProfileFile::Sha256Hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 15]);
  }
  return hex;
}

std::string ProfileFile::Encode(std::string_view payload) {
  // Built by hand so the payload lands byte for byte as it was hashed.
  std::string out = "{\"format\":\"";
  out += kFormatName;
  out += "\",\"version\":";
  out += std::to_string(kFormatVersion);
  out += ",\"sha256\":\"";
  out += Sha256Hex(payload);
  out += "\",\"values\":";
  out += payload;
  out += "}\n";
  return out;
}

ProfileFile::ReadResult ProfileFile::Decode(std::string_view bytes) {
  ReadResult result;
  result.status = Status::Damaged;
  if (bytes.empty()) {
    result.problem = "empty file (0 bytes)";
    return result;
  }
  if (bytes.size() > kMaxFileBytes) {
    result.problem = "too large (" + std::to_string(bytes.size()) + " bytes)";
    return result;
  }
  try {
    // The depth check runs inside the library's own (iterative) parser, so
    // nothing below ever recurses deeper than kMaxDepth.
    bool tooDeep = false;
    nlohmann::json document = nlohmann::json::parse(
        bytes,
        [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
          if (depth > kMaxDepth) tooDeep = true;
          return !tooDeep;
        },
        /*allow_exceptions=*/true);
    if (tooDeep) {
      result.problem = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
      return result;
    }
    auto format = document.is_object() ? document.find("format") : document.end();
    if (!document.is_object() || format == document.end() || !format->is_string() ||
        format->get_ref<const std::string&>() != kFormatName) {
      result.problem = "not a profile file (no \"format\": \"" + std::string(kFormatName) + "\")";
      return result;
    }
    auto version = document.find("version");
    if (version == document.end() || !version->is_number_integer()) {
      result.problem = "no format version";
      return result;
    }
    if (version->get<int64_t>() != kFormatVersion) {
      result.problem = "format version " + version->dump() + " is not the supported " + std::to_string(kFormatVersion);
      return result;
    }
    auto checksum = document.find("sha256");
    auto values = document.find("values");
    if (checksum == document.end() || !checksum->is_string() || values == document.end()) {
      result.problem = "no checksum or no values";
      return result;
    }
    std::string payload = values->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (Sha256Hex(payload) != checksum->get<std::string>()) {
      result.problem = "checksum mismatch";
      return result;
    }
    result.status = Status::Ok;
    result.payload = std::move(payload);
  } catch (const nlohmann::json::exception& e) {
    // Syntax errors, numbers out of range and the like; what() reads
    // "[json.exception.parse_error.101] parse error at line 1, column 5: ...".
    std::string message = e.what();
    if (const size_t bracket = message.find("] "); bracket != std::string::npos) message.erase(0, bracket + 2);
    result.problem = "not valid JSON (" + std::to_string(bytes.size()) + " bytes: " + message + ")";
  }
  return result;
}

ProfileFile::ReadResult ProfileFile::Read(const fs::path& path) {
  std::string bytes;
  int errorNumber = 0;
  std::string problem;
  bool unreadable = false;
  if (!ReadWhole(path, kMaxFileBytes, bytes, errorNumber, problem, unreadable)) {
    ReadResult result;
    if (errorNumber == ENOENT) {
      result.status = Status::Missing;
    } else {
      result.status = unreadable ? Status::Unreadable : Status::Damaged;
      result.problem = problem;
    }
    return result;
  }
  return Decode(bytes);
}

fs::path ProfileFile::TempPathFor(const fs::path& path) {
  fs::path temp = path;
  temp += ".tmp";
  return temp;
}

bool ProfileFile::WriteAtomically(const fs::path& path, const fs::path& backupPath, bool rotateBackup,
                                  std::string_view bytes, std::string& error) {
  const fs::path temp = TempPathFor(path);
  if (!WriteDurable(temp, bytes, error)) {
    ::unlink(temp.c_str());
    return false;
  }

  if (rotateBackup) {
    // The backup name is only ever switched by a rename, so it never points at
    // a half-made file; a failed rotation keeps the older backup and the save goes on.
    const fs::path backupTemp = TempPathFor(backupPath);
    ::unlink(backupTemp.c_str());
    std::string ignored;
    bool staged = ::link(path.c_str(), backupTemp.c_str()) == 0 || CopyDurable(path, backupTemp, ignored);
    if (!staged || ::rename(backupTemp.c_str(), backupPath.c_str()) != 0) ::unlink(backupTemp.c_str());
  }

  if (::rename(temp.c_str(), path.c_str()) != 0) {
    error = ErrnoText("cannot rename the new profile over", path);
    ::unlink(temp.c_str());
    return false;
  }
  // The new contents are already on disk; this makes the renames durable too.
  return SyncFolder(path.parent_path(), error);
}

bool ProfileFile::MoveFromOldFolder(const fs::path& oldFolder, const fs::path& newFolder, std::string_view fileName,
                                    std::string& error) {
  const fs::path oldMain = oldFolder / fileName;
  const fs::path newMain = newFolder / fileName;
  std::error_code ec;
  if (fs::exists(fs::symlink_status(newMain, ec)) || !fs::is_regular_file(fs::symlink_status(oldMain, ec))) return true;
  fs::path oldBackup = oldMain, newBackup = newMain;
  oldBackup += ".bak";
  newBackup += ".bak";
  fs::create_directories(newFolder, ec);
  if (fs::is_regular_file(fs::symlink_status(oldBackup, ec)) && ::rename(oldBackup.c_str(), newBackup.c_str()) != 0) {
    error = ErrnoText("cannot move", oldBackup);
    return false;
  }
  if (::rename(oldMain.c_str(), newMain.c_str()) != 0) {
    error = ErrnoText("cannot move", oldMain);
    return false;
  }
  SyncFolder(newFolder, error);
  error.clear();
  // Gone once empty; anything else in it stays for the player to look at.
  fs::remove(oldFolder, ec);
  return true;
}

fs::path ProfileFile::SetAside(const fs::path& path) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  fs::path base = path;
  base += ".damaged-";
  base += stamp;
  fs::path target = base;
  for (int n = 2; ::access(target.c_str(), F_OK) == 0 && n < 1000; ++n) {
    target = base;
    target += "-" + std::to_string(n);
  }
  if (::rename(path.c_str(), target.c_str()) != 0) return {};
  return target;
}

}  // namespace engine
