// Test helper program: writes its arguments, each ended by a NUL byte, to the file named by
// TORVIK_ARGV_DUMP (through a temporary file renamed into place, so readers see it whole).
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const char* target = std::getenv("TORVIK_ARGV_DUMP");
    if (target == nullptr) {
        return 2;
    }
    const std::string temporary = std::string(target) + ".part";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        std::fwrite(argv[i], 1, std::string(argv[i]).size() + 1, out);
    }
    const bool written = std::fclose(out) == 0;
    return written && std::rename(temporary.c_str(), target) == 0 ? 0 : 1;
}
