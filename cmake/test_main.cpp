// Entry point of every test executable: runs the tests inside a folder of their own, each
// test with settings of its own.
// CTest starts each test case as its own process, many at once, all in the same working
// folder; a per-process folder keeps files that tests write under fixed names apart. Every
// test also starts on empty user and machine settings in a folder of that process
// (TORVIK_CONFIG_HOME), so no test reads what another one stored, in any order and in one
// process, and none writes the settings of the build folder's programs
// (lib/torvik-machine.ini) or of the person running the tests.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class FreshSettingsForEachTest : public testing::EmptyTestEventListener {
 public:
    explicit FreshSettingsForEachTest(fs::path root) : root_(std::move(root)) {}

    void OnTestStart(const testing::TestInfo&) override
    {
        std::error_code ec;
        folder_ = root_ / std::to_string(++count_);
        fs::remove_all(folder_, ec);
        fs::create_directories(folder_, ec);
        setenv("TORVIK_CONFIG_HOME", folder_.c_str(), 1);
    }

    void OnTestEnd(const testing::TestInfo& info) override
    {
        // A failing test keeps its settings for inspection, beside its other files.
        if (!info.result()->Failed()) {
            std::error_code ec;
            fs::remove_all(folder_, ec);
        }
    }

 private:
    fs::path root_;
    fs::path folder_;
    int count_ = 0;
};

// The run's exit status once its standard output is flushed: results or usage lost on a full
// disk (or /dev/full) fail a run that passed, with the reason on standard error.
int CheckedStandardOutput(const char* program, int result)
{
    errno = 0;
    std::cout.flush();
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0 && std::cout)
        return result;
    std::fprintf(stderr, "%s: cannot write standard output: %s\n",
                 fs::path(program).filename().c_str(), std::strerror(errno != 0 ? errno : EIO));
    return result == 0 ? 1 : result;
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return CheckedStandardOutput(argv[0], RUN_ALL_TESTS());

    const fs::path home = fs::current_path();
    const fs::path own = home / ("run-" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(own, ec);
    fs::create_directories(own);
    fs::current_path(own);
    testing::UnitTest::GetInstance()->listeners().Append(
        new FreshSettingsForEachTest(own / "settings"));

    const int result = RUN_ALL_TESTS();

    // A failing run leaves its files behind for inspection.
    fs::current_path(home);
    if (result == 0)
        fs::remove_all(own, ec);
    return CheckedStandardOutput(argv[0], result);
}
