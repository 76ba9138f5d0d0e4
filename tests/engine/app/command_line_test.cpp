// Tests of the flag parser: every number range-checked, never truncated, and
// each refusal names the flag and what it accepts.
#include "engine/app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// One command line that must be refused. The message is searched for as a substring, so a case may
// give just the part that matters, such as the quoted value.
struct Refused {
  std::vector<std::string> args;
  const char* message;  // expected in the error
};

TEST(CommandLineTest, RefusesValuesOutOfRangeOrMalformed) {
  // The odd values sit just past a limit or exploit lenient parsing. 4294967326 is 2^32 + 30,
  // which would pass as 30 frames if cut to 32 bits; 2147483648 is 2^31, one past a signed int;
  // 18446744073709551616 is 2^64, one past the largest seed. 1e999 overflows a double, and nan
  // compares false with both bounds, so a plain "too small or too large" test would let it
  // through.
  const Refused cases[] = {
      // Past 32 bits: once truncated to a small frame count or a negative width.
      {{"--frames", "4294967326"}, "--frames wants a whole number from 0 to 1000000000, got '4294967326'"},
      {{"--frames", "-1"}, "--frames wants a whole number"},
      {{"--frames", "12x"}, "got '12x'"},
      {{"--frames", ""}, "got ''"},
      {{"--width", "2147483648"}, "--width wants a whole number from 64 to 7680"},
      {{"--width", "100000"}, "--width wants a whole number from 64 to 7680"},
      {{"--width", "0"}, "--width wants"},
      {{"--height", "0"}, "--height wants"},
      {{"--height", " 720"}, "--height wants"},
      {{"--seed", "-5"}, "--seed wants a whole number from 0 to 18446744073709551615"},
      {{"--seed", "18446744073709551616"}, "--seed wants"},
      {{"--dt", "0"}, "--dt wants seconds in (0, 1]"},
      {{"--dt", "nan"}, "--dt wants"},
      {{"--dt", "1e999"}, "--dt wants"},
      {{"--dt", "0.5s"}, "--dt wants"},
      {{"--log-level", "loud"}, "--log-level wants debug, info, warning, error or none"},
      {{"--assets", ""}, "--assets wants a path"},
      {{"--screenshot", ""}, "--screenshot wants a path"},
      {{"--frames"}, "--frames needs a value"},
      {{"--bogus"}, "unknown flag '--bogus'"},
  };
  for (const Refused& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    // A new parser and error string per case, so nothing left by one refusal can satisfy the next.
    CommandLine line;
    std::string error;
    EXPECT_FALSE(line.Parse(c.args, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// The limits themselves are legal: 1 is allowed for --dt although 0 is not, and the seed reaches
// 2^64 - 1, which no signed 64-bit number holds.
TEST(CommandLineTest, AcceptsTheEdgesOfEachRange) {
  CommandLine line;
  std::string error;
  ASSERT_TRUE(line.Parse({"--frames", "1000000000", "--width", "64", "--height", "7680", "--seed",
                          "18446744073709551615", "--dt", "1", "--assets", "/tmp/a", "--log-level", "debug",
                          "--version", "--help"},
                         error))
      << error;
  EXPECT_EQ(line.frames, 1000000000);
  EXPECT_EQ(line.width, 64);
  EXPECT_EQ(line.height, 7680);
  EXPECT_EQ(line.seed, UINT64_MAX);
  EXPECT_EQ(line.dt, 1.0);
  EXPECT_EQ(line.assetsDir, "/tmp/a");
  EXPECT_TRUE(line.version);
  EXPECT_TRUE(line.help);

  // Zero is a legal frame count and seed, unlike a zero width, height or --dt.
  CommandLine zero;
  ASSERT_TRUE(zero.Parse({"--frames", "0", "--seed", "0"}, error)) << error;
  EXPECT_EQ(zero.frames, 0);
  EXPECT_EQ(zero.seed, 0u);
}

}  // namespace
}  // namespace engine
