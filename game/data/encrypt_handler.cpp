// EncryptHandler: DES-CBC and Base64 through OpenSSL's EVP interface. Single
// DES lives in OpenSSL 3's legacy provider, loaded once next to the default one.
#include "game/data/encrypt_handler.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/utf8.h"

#ifndef DD_DATA_FILE_IV
#error "DD_DATA_FILE_IV must come from the build settings"
#endif

namespace dapple {
namespace {

// The DES block size in bytes, which is also the length of the key and of the initialisation
// vector.
constexpr size_t kBlock = 8;

// Lets unique_ptr free the context on every early return in Run.
struct ContextDeleter {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// The providers and the cipher, loaded once and released at exit (cipher first).
class DesProvider {
 public:
  DesProvider() {
    legacy_ = OSSL_PROVIDER_load(nullptr, "legacy");
    // Loading any provider explicitly stops OpenSSL from loading the default one by itself, so it
    // has to be named here too.
    default_ = OSSL_PROVIDER_load(nullptr, "default");
    if (!legacy_ || !default_) {
      engine::Log::Error(
          "[EncryptHandler] OpenSSL's legacy or default provider could not be loaded; data files cannot be read");
      return;
    }
    cipher_ = EVP_CIPHER_fetch(nullptr, "DES-CBC", nullptr);
    if (!cipher_) engine::Log::Error("[EncryptHandler] OpenSSL offers no DES-CBC; data files cannot be read");
  }
  ~DesProvider() {
    // EVP_CIPHER_free accepts null, so a failed load needs no check.
    EVP_CIPHER_free(cipher_);
    if (default_) OSSL_PROVIDER_unload(default_);
    if (legacy_) OSSL_PROVIDER_unload(legacy_);
  }
  // A copy would release the same handles twice.
  DesProvider(const DesProvider&) = delete;
  DesProvider& operator=(const DesProvider&) = delete;
  EVP_CIPHER* cipher() const { return cipher_; }

 private:
  OSSL_PROVIDER* legacy_ = nullptr;
  OSSL_PROVIDER* default_ = nullptr;
  EVP_CIPHER* cipher_ = nullptr;
};

// nullptr when the legacy provider is missing.
EVP_CIPHER* DesCbc() {
  // Built on the first call, and C++ makes that initialisation thread-safe. A failed load is not
  // tried again; later calls keep returning null.
  static DesProvider provider;
  return provider.cipher();
}

// Runs the cipher one way; nullopt on any failure.
std::optional<std::string> Run(bool encrypt, std::string_view password, std::string_view input) {
  EVP_CIPHER* cipher = DesCbc();
  if (!cipher) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> context(EVP_CIPHER_CTX_new());
  if (!context) return std::nullopt;
  // KeyBytes always returns eight bytes. The init call takes bare pointers without a length, so
  // anything shorter would be read past its end.
  const std::string key = EncryptHandler::KeyBytes(password);
  const std::string iv = EncryptHandler::KeyBytes(EncryptHandler::IvSetting());
  const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
  const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.data());
  if (EVP_CipherInit_ex2(context.get(), cipher, keyBytes, ivBytes, encrypt ? 1 : 0, nullptr) != 1) return std::nullopt;
  // EVP lengths are int. The margin keeps the input plus two blocks within that range, so neither
  // the cast nor written + tail can overflow.
  if (input.size() > static_cast<size_t>(INT32_MAX) - 2 * kBlock) return std::nullopt;
  // Padding adds 1 to 8 bytes when enciphering: 16 bytes become 24, and the buffer holds 32.
  std::vector<unsigned char> out(input.size() + 2 * kBlock);
  int written = 0;
  int tail = 0;
  if (EVP_CipherUpdate(context.get(), out.data(), &written, reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1) {
    return std::nullopt;
  }
  // Enciphering writes the padded last block here; deciphering checks the padding and strips it. A
  // wrong key usually fails at this point, but its output can end in valid padding by chance.
  if (EVP_CipherFinal_ex(context.get(), out.data() + written, &tail) != 1) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(written + tail));
}

std::string Base64Encode(std::string_view bytes) {
  // Four characters for each started group of three bytes, plus one for the terminator that
  // EVP_EncodeBlock writes. Eight bytes need 4 * 3 + 1 = 13, and the resize below cuts that to 12.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Strict: whole groups of four, padding only at the end. Surrounding white
// space (a trailing newline of an edited file) is tolerated.
std::optional<std::string> Base64Decode(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  // Empty text passes and decodes to no bytes.
  if (text.size() % 4 != 0 || text.size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
  size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
  // Only the last two places may count as padding, so a stray '=' is caught here: "AB=C" counts
  // one, and the loop still reaches the '='. Line breaks inside the text are refused as well.
  for (size_t i = 0; i < text.size() - padding; ++i) {
    if (!IsBase64Char(text[i])) return std::nullopt;
  }
  std::string out(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  // EVP_DecodeBlock counts padding as zero bytes: "QQ==" yields 3, and taking off 2 leaves the one
  // real byte.
  if (n < 0 || static_cast<size_t>(n) < padding) return std::nullopt;
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

}  // namespace

DecryptError::DecryptError() : std::runtime_error(EncryptHandler::kDecryptFailed) {}

std::string_view EncryptHandler::IvSetting() { return DD_DATA_FILE_IV; }

std::string EncryptHandler::KeyBytes(std::string_view text) {
  std::string key;
  size_t i = 0;
  // Counts characters, not input bytes: a two-byte UTF-8 letter followed by "1" gives '?' and '1',
  // then six zero bytes.
  while (key.size() < kBlock && i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      key += static_cast<char>(lead);
      ++i;
      continue;
    }
    // One character outside ASCII: skip its continuation bytes.
    key += '?';
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  key.resize(kBlock, '\0');
  return key;
}

bool EncryptHandler::IsValidUtf8(std::string_view text) { return engine::utf8::IsValid(text); }

std::string EncryptHandler::Encrypt(std::string_view password, std::optional<std::string_view> cleartext) {
  // Missing text differs from empty text: the latter still enciphers to one block of padding, 12
  // Base64 characters.
  if (!cleartext) return {};
  std::optional<std::string> cipherText = Run(true, password, *cleartext);
  if (!cipherText) {
    engine::Log::Error("[EncryptHandler] enciphering failed");
    return {};
  }
  return Base64Encode(*cipherText);
}

std::string EncryptHandler::Decrypt(std::string_view password, std::optional<std::string_view> ciphertext) {
  if (!ciphertext) return {};
  std::optional<std::string> bytes = Base64Decode(*ciphertext);
  if (!bytes) throw DecryptError();
  std::optional<std::string> plain = Run(false, password, *bytes);
  // The UTF-8 test catches most wrong keys whose output happened to end in valid padding.
  if (!plain || !IsValidUtf8(*plain)) throw DecryptError();
  return *plain;
}

}  // namespace dapple
