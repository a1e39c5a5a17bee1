// Runs a fuzz target without libFuzzer (the build's usual compiler has none): each file
// named is one input; "--runs=N" (and "--seed=S") runs N inputs made at random instead, a
// quick check the tests run; "--seconds=T" runs random inputs for T seconds. With clang,
// -DTORVIK_FUZZ=ON links the target to libFuzzer instead.
#include "platform/files/checked_output.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

constexpr const char* kUsage =
    "usage: %s [--runs=N] [--seed=S] [--seconds=T] [FILE...]\n"
    "Runs the fuzz target over each FILE, then over N inputs made at random from the seed S, or\n"
    "over random inputs for T seconds; ends telling how many were read back as written.\n";

// The whole number after an option's "=", or false when there is none.
template <typename Number>
bool OptionValue(std::string_view argument, std::size_t at, Number& value) {
  const std::string_view text = argument.substr(at);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// The bytes of a file; false, errno telling why, when it cannot be read whole (a missing
// file, a directory, a read error).
bool ReadFile(const std::string& path, std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  const bool read = std::ferror(file) == 0;
  const int error = errno;
  std::fclose(file);
  errno = error;
  return read;
}

}  // namespace

int main(int argc, char** argv) {
  long long runs = 0;
  long long seconds = 0;
  std::uint64_t state = 1;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    bool valid = true;
    if (argument == "--help" || argument == "-h") {
      std::printf(kUsage, argv[0]);
      return tvk::FinishStandardOutput(argv[0], 0);
    }
    if (argument.starts_with("--runs=")) valid = OptionValue(argument, 7, runs) && runs >= 0;
    else if (argument.starts_with("--seed=")) valid = OptionValue(argument, 7, state);
    else if (argument.starts_with("--seconds=")) valid = OptionValue(argument, 10, seconds) && seconds >= 0;
    else if (argument.starts_with("-")) valid = false;
    else files.push_back(argument);
    if (!valid) {
      std::fprintf(stderr, "%s: option not understood: %s\n", argv[0], argument.c_str());
      std::fprintf(stderr, kUsage, argv[0]);
      return 2;
    }
  }
  for (const std::string& file : files) {
    std::string bytes;
    if (!ReadFile(file, bytes)) {
      const int error = errno;
      std::fprintf(stderr, "%s: cannot read %s: %s\n", argv[0], file.c_str(), std::strerror(error));
      return 1;
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::vector<std::uint8_t> input;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  long long run = 0;
  for (; run < runs || (seconds > 0 && std::chrono::steady_clock::now() < end); ++run) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    input.resize(static_cast<std::size_t>(state >> 56) * 2);
    for (std::uint8_t& byte : input) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      byte = static_cast<std::uint8_t>(state >> 33);
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("%zu files and %lld random inputs read back as written\n", files.size(), run);
  return tvk::FinishStandardOutput(argv[0], 0);
}
