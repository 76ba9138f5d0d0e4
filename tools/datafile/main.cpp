// dd_datafile: enciphers a readable JSON file into the game's data-file format
// (compact JSON, DES-CBC, Base64) and deciphers one back, for the build and
// for whoever edits a channel's configuration.
//   dd_datafile encrypt IN.json OUT [--password P]
//   dd_datafile decrypt IN OUT.json [--password P]
// The password defaults to the build's configuration password.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/data/encrypt_handler.h"

#ifndef DD_CONFIG_SECRET_KEY
#error "DD_CONFIG_SECRET_KEY must come from the build settings"
#endif

namespace {

int Usage() {
  std::fputs("usage: dd_datafile encrypt|decrypt IN OUT [--password P]\n", stderr);
  return 2;
}

bool ReadAll(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteAll(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string password = DD_CONFIG_SECRET_KEY;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--password") {
      if (i + 1 >= args.size()) return Usage();
      password = args[i + 1];
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      break;
    }
  }
  if (args.size() != 3 || (args[0] != "encrypt" && args[0] != "decrypt")) return Usage();
  const std::string& inPath = args[1];
  const std::string& outPath = args[2];
  std::string input;
  if (!ReadAll(inPath, input)) {
    std::fprintf(stderr, "dd_datafile: cannot read %s\n", inPath.c_str());
    return 1;
  }
  std::string output;
  try {
    if (args[0] == "encrypt") {
      // The game reads the compact form; the source may be laid out for people.
      output = dapple::EncryptHandler::Encrypt(password, nlohmann::json::parse(input).dump());
      if (output.empty()) {
        std::fputs("dd_datafile: enciphering failed\n", stderr);
        return 1;
      }
    } else {
      output = nlohmann::json::parse(dapple::EncryptHandler::Decrypt(password, input)).dump(2) + "\n";
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "dd_datafile: %s: %s\n", inPath.c_str(), error.what());
    return 1;
  }
  if (!WriteAll(outPath, output)) {
    std::fprintf(stderr, "dd_datafile: cannot write %s\n", outPath.c_str());
    return 1;
  }
  return 0;
}
