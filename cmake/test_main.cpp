// Entry point of every test executable: runs the tests inside a folder of their own.
// CTest starts each test case as its own process, many at once, all in the same working
// folder; a per-process folder keeps files that tests write under fixed names apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    namespace fs = std::filesystem;
    const fs::path home = fs::current_path();
    const fs::path own = home / ("run-" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(own, ec);
    fs::create_directories(own);
    fs::current_path(own);

    const int result = RUN_ALL_TESTS();

    // A failing run leaves its files behind for inspection.
    fs::current_path(home);
    if (result == 0)
        fs::remove_all(own, ec);
    return result;
}
