/*
 * Checks three helpers on their own: text encryption under a password, conversion between structs
 * and JSON, and reading of whole files. The encryption tests pin the format with a known answer
 * first, then cover round trips, key derivation and refusal of damaged input, where DecryptMessage
 * turns the exception into text that can be compared. The JSON tests use a pair of structs, one
 * with conversion functions and one without. The tests share no objects, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "game/data/encrypt_handler.h"
#include "game/data/file_util.h"
#include "game/data/json_util.h"
#include "support/temp_folder.h"

using namespace dapple;

namespace {

struct Stored {
  int count = 7;
  std::string name = "fresh";
  std::map<std::string, std::string> params;
};
// Generates the free to_json and from_json functions, with the member names as keys. They must
// stand in the namespace of Stored to be found. A key missing from the text takes its value from a
// default-constructed Stored.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Stored, count, name, params)

struct NotStored {
  // The default differs from the 9 in the parsed text, so a result of 3 shows that the text was
  // not read into the object.
  int x = 3;
};

// Catches only DecryptError. Any other exception type escapes and fails the calling test, which is
// how the damage cases also check the type.
std::string DecryptMessage(const std::string& password, const std::string& text) {
  try {
    EncryptHandler::Decrypt(password, text);
  } catch (const dapple::DecryptError& error) {
    return error.what();
  }
  return "no error";
}

}  // namespace

// Written by an independent DES implementation (openssl enc -des-cbc) with the
// key "mur904" and the build's IV: the format is the published one, not our own.
TEST(EncryptHandlerTest, ReadsWhatAStandardDesToolWrote) {
  // CBC mixes the IV into the first block, so under another setting the fixed cipher text below
  // could not match.
  ASSERT_EQ(EncryptHandler::IvSetting(), "Radori") << "the known answer assumes the default IV setting";
  EXPECT_EQ(EncryptHandler::Decrypt("mur904", "7GPCkHG1KBk="), R"({"a":1})");
  EXPECT_EQ(EncryptHandler::Encrypt("mur904", R"({"a":1})"), "7GPCkHG1KBk=");
}

TEST(EncryptHandlerTest, RoundTripsTextUnchanged) {
  // The lengths matter as well as the characters. Text of exactly eight bytes gains a whole block
  // of padding, and the empty text still becomes one block, so its cipher text is not empty.
  for (const std::string& text : {std::string(), std::string("plain"), std::string("钥匙 ключ ✓ 🎲"),
                                 std::string(1000, 'x'), std::string("exactly8")}) {
    const std::string cipher = EncryptHandler::Encrypt("mur904", text);
    // The 1000-character text pads to 1008 bytes, or 1344 base64 characters, long enough to expose
    // an encoder that wraps its lines.
    EXPECT_EQ(cipher.find('\n'), std::string::npos);
    EXPECT_EQ(EncryptHandler::Decrypt("mur904", cipher), text);
  }
}

TEST(EncryptHandlerTest, KeyIsTheFirstEightAsciiCharactersZeroPadded) {
  // The explicit length of 8 keeps the trailing zero bytes, which would otherwise end the literal
  // after "mur904".
  EXPECT_EQ(EncryptHandler::KeyBytes("mur904"), std::string("mur904\0\0", 8));
  EXPECT_EQ(EncryptHandler::KeyBytes("abcdefghij"), "abcdefgh");
  // The accented letter is two bytes in UTF-8 but counts as one character, so it gives a single
  // question mark.
  EXPECT_EQ(EncryptHandler::KeyBytes("é1"), std::string("?1\0\0\0\0\0\0", 8));
  const std::string cipher = EncryptHandler::Encrypt("abcdefghij", "long password");
  EXPECT_EQ(EncryptHandler::Decrypt("abcdefgh", cipher), "long password");
  EXPECT_EQ(EncryptHandler::Decrypt("abcdefghXYZ", cipher), "long password");
}

// No text is distinct from empty text: decrypting nullopt gives "", while decrypting "" raises the
// error, as the damage cases show.
TEST(EncryptHandlerTest, MissingTextGivesTheEmptyString) {
  EXPECT_EQ(EncryptHandler::Encrypt("mur904", std::nullopt), "");
  EXPECT_EQ(EncryptHandler::Decrypt("mur904", std::nullopt), "");
}

TEST(EncryptHandlerTest, EveryDamageRaisesTheOneDecryptError) {
  // These 19 bytes pad to 24 and encode to 32 characters. Dropping four characters from either end
  // leaves 21 bytes, which is not a whole number of 8-byte blocks.
  const std::string good = EncryptHandler::Encrypt("mur904", R"({"channelName":"x"})");
  const std::string expected = EncryptHandler::kDecryptFailed;
  EXPECT_EQ(DecryptMessage("other", good), expected) << "wrong password";
  const std::map<std::string, std::string> damaged = {
      {"empty", ""},
      {"truncated", good.substr(0, good.size() - 4)},
      {"not base64", "!!!!****"},
      {"padding inside", "ab=c" + good},
      {"odd length", good + "A"},
      {"one block short", good.substr(4)},
  };
  for (const auto& [what, text] : damaged) EXPECT_EQ(DecryptMessage("mur904", text), expected) << what;
}

TEST(EncryptHandlerTest, DecipheredBytesThatAreNotUtf8AreRefused) {
  // A valid cipher text of bytes that are no UTF-8 text.
  const std::string cipher = EncryptHandler::Encrypt("mur904", std::string("\xff\xfe\x80", 3));
  // Encrypt accepts the bytes as they are and the padding is intact, so the refusal comes from the
  // check on the deciphered text.
  EXPECT_EQ(DecryptMessage("mur904", cipher), EncryptHandler::kDecryptFailed);
}

TEST(JsonUtilTest, WritesCompactJsonAndKeepsDefaultsForMissingFields) {
  Stored stored;
  stored.count = 2;
  stored.params["k"] = "v";
  EXPECT_EQ(JsonUtil::ToJson(stored), R"({"count":2,"name":"fresh","params":{"k":"v"}})");
  const Stored read = JsonUtil::ParseJson<Stored>(R"({"count":5})");
  EXPECT_EQ(read.count, 5);
  EXPECT_EQ(read.name, "fresh");
  // Broken syntax and a value of the wrong type raise different exceptions in the library, both
  // derived from this base.
  EXPECT_THROW(JsonUtil::ParseJson<Stored>("{not json"), nlohmann::json::exception);
  EXPECT_THROW(JsonUtil::ParseJson<Stored>(R"({"count":"many"})"), nlohmann::json::exception);
}

TEST(JsonUtilTest, TypesThatCannotBeSerialisedAreRefusedWithAnError) {
  engine::LogCapture log;
  EXPECT_EQ(JsonUtil::ToJson(NotStored{}), "");
  EXPECT_TRUE(log.Contains("Serialized Type should be serializable: "));
  EXPECT_EQ(JsonUtil::ParseJson<NotStored>(R"({"x":9})").x, 3);
  // One error from ToJson and one from ParseJson: neither call throws, and each falls back to an
  // empty result or a default object.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
}

TEST(FileUtilTest, ReadsWholeFilesAndRefusesMissingOnes) {
  dd_testing::TempFolder folder("dd-fileutil");
  // Eleven bytes with a line ending and a zero inside, so newline translation or stopping at the
  // zero would change the result.
  const std::string bytes = std::string("line\r\n\0tail", 11);
  folder.Write("data.bytes", bytes);
  EXPECT_EQ(FileUtil::ReadFile(folder / "data.bytes"), bytes);
  EXPECT_THROW(FileUtil::ReadFile(folder / "missing.bytes"), std::runtime_error);
  EXPECT_THROW(FileUtil::ReadFile(folder.Path()), std::runtime_error);
}
