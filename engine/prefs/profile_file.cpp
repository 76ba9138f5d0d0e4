// ProfileFile: envelope, checksum and the temp-file-and-rename write.
#include "engine/prefs/profile_file.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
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

bool ReadWhole(const fs::path& path, std::string& out, int& errorNumber) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    errorNumber = errno;
    return false;
  }
  out.clear();
  char buffer[16384];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      errorNumber = errno;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

// Makes `to` a durable copy of `from`; used where hard links are not supported.
bool CopyDurable(const fs::path& from, const fs::path& to, std::string& error) {
  std::string bytes;
  int errorNumber = 0;
  if (!ReadWhole(from, bytes, errorNumber)) {
    errno = errorNumber;
    error = ErrnoText("cannot read", from);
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
  nlohmann::json document = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) {
    result.problem = "not valid JSON (truncated or garbage, " + std::to_string(bytes.size()) + " bytes)";
    return result;
  }
  if (!document.is_object() || document.value("format", std::string()) != kFormatName) {
    result.problem = "not a profile file (no \"format\": \"" + std::string(kFormatName) + "\")";
    return result;
  }
  auto version = document.find("version");
  if (version == document.end() || !version->is_number_integer()) {
    result.problem = "no format version";
    return result;
  }
  if (version->get<int64_t>() != kFormatVersion) {
    result.problem = "format version " + std::to_string(version->get<int64_t>()) + " is not the supported " +
                     std::to_string(kFormatVersion);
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
  return result;
}

ProfileFile::ReadResult ProfileFile::Read(const fs::path& path) {
  std::string bytes;
  int errorNumber = 0;
  if (!ReadWhole(path, bytes, errorNumber)) {
    ReadResult result;
    if (errorNumber == ENOENT) {
      result.status = Status::Missing;
    } else {
      result.status = Status::Damaged;
      result.problem = std::string("unreadable: ") + std::strerror(errorNumber);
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
