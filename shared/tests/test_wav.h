// A WAV file for the tests of videos with sound: a 440 Hz tone of 16-bit PCM samples, mono.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace tvk_test {

inline void WriteWav(const std::filesystem::path& path, int sampleRate, double seconds)
{
  const auto samples = static_cast<std::uint32_t>(sampleRate * seconds);
  std::string bytes;
  auto put = [&bytes](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  bytes += "RIFF";
  put(36 + samples * 2, 4);
  bytes += "WAVEfmt ";
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(static_cast<std::uint32_t>(sampleRate), 4);
  put(static_cast<std::uint32_t>(sampleRate) * 2, 4);
  put(2, 2);  // bytes a sample
  put(16, 2);
  bytes += "data";
  put(samples * 2, 4);
  for (std::uint32_t i = 0; i < samples; ++i)
    put(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * i / sampleRate))), 2);
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace tvk_test
