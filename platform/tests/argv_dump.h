// Test helper: runs or awaits the argv_dump program and reads back the arguments it got.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// The helper program, built out of the programs' folder (it is no program of the product).
inline std::string ArgvDumpProgram() { return std::string(TORVIK_BINARY_DIR) + "/test-bin/tvk_argv_dump"; }

// Points the helper at a fresh output file and returns its path.
inline std::filesystem::path PrepareArgvDump(const std::string& name)
{
    const std::filesystem::path file = std::filesystem::absolute(name + ".argv");
    std::filesystem::remove(file);
    setenv("TORVIK_ARGV_DUMP", file.c_str(), 1);
    return file;
}

// Waits until a detached helper has written the file (a generous bound, only so that a
// broken start fails the test instead of hanging it) and returns the arguments in it.
inline std::vector<std::string> AwaitArgvDump(const std::filesystem::path& file)
{
    constexpr auto kGiveUpAfter = std::chrono::seconds(60);
    const auto start = std::chrono::steady_clock::now();
    while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() - start < kGiveUpAfter) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    for (std::size_t start2 = 0; start2 < bytes.size();) {
        const std::size_t end = bytes.find('\0', start2);
        args.push_back(bytes.substr(start2, end - start2));
        start2 = end + 1;
    }
    return args;
}
