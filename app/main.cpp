// Dapple Dash: parses the flags and runs the game.
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"

int main(int argc, char** argv) {
  engine::CommandLine options;
  std::string error;
  // argv + 1 leaves out the program name. Arguments that cannot be parsed end the run with status
  // 2 and the usage on stderr; asking for help prints it on stdout with status 0.
  if (!options.Parse(std::vector<std::string>(argv + 1, argv + argc), error)) {
    std::fprintf(stderr, "dappledash: %s\n%s", error.c_str(), engine::CommandLine::Usage().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(engine::CommandLine::Usage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("dappledash %s\n", DD_VERSION);
    return 0;
  }
  dapple::App app(std::move(options));
  return app.Run();
}
