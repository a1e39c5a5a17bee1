// Runs a fuzz target without libFuzzer (the build's usual compiler has none): each file
// named is one input; "--runs=N" (and "--seed=S") runs N inputs made at random instead, a
// quick check the tests run; "--seconds=T" runs random inputs for T seconds. With clang,
// -DTORVIK_FUZZ=ON links the target to libFuzzer instead.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  long long runs = 0;
  long long seconds = 0;
  std::uint64_t state = 1;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.starts_with("--runs=")) runs = std::stoll(argument.substr(7));
    else if (argument.starts_with("--seed=")) state = std::stoull(argument.substr(7));
    else if (argument.starts_with("--seconds=")) seconds = std::stoll(argument.substr(10));
    else files.push_back(argument);
  }
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
  return 0;
}
