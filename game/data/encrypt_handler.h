// EncryptHandler: the format of the game's enciphered data files. Outermost
// first: Base64 (standard alphabet, padded, one line), DES-CBC with PKCS#7
// padding, UTF-8 text. The key is the password's first eight characters as
// ASCII bytes ('?' for anything else), zero-padded; the initialisation vector
// is a build setting converted the same way, shared by every file.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dapple {

// Raised by Decrypt for every kind of damage, always with the same message.
class DecryptError : public std::runtime_error {
 public:
  DecryptError();
};

class EncryptHandler {
 public:
  // The message of DecryptError.
  static constexpr const char* kDecryptFailed = "密钥错误,数据包解密失败.";

  // nullopt (no text at all) gives the empty string.
  static std::string Encrypt(std::string_view password, std::optional<std::string_view> cleartext);
  // Throws DecryptError on bad Base64, a wrong key, bad padding or text that is not UTF-8.
  static std::string Decrypt(std::string_view password, std::optional<std::string_view> ciphertext);

  // The eight key bytes made of a password (also used for the IV setting).
  static std::string KeyBytes(std::string_view text);
  // The build's initialisation vector setting, as text.
  static std::string_view IvSetting();
  static bool IsValidUtf8(std::string_view text);
};

}  // namespace dapple
