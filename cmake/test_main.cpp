// Entry point of every test executable: runs the tests inside a folder of their own, each
// test with settings of its own.
// Several test processes may run at once from the same folder; a per-process folder, made
// among the system's temporary files, keeps files that tests write under fixed names apart and
// leaves the folder the program was started from as it was. Every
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

// Set in the environment of every test process to its run folder: a test program that a
// test starts (a death test's, a reading held to a limit) makes its own inside it, going with it.
constexpr char kRunFolderVariable[] = "TORVIK_TEST_RUN_FOLDER";

// The run's own folder, "run-PID-XXXXXX", made in the run folder of the test process that
// started this one, else among the temporary files (TMPDIR, else /tmp); empty, with the reason
// on standard error, when it cannot be made.
fs::path MakeRunFolder(const char* program)
{
    std::error_code ec;
    const char* starter = std::getenv(kRunFolderVariable);
    fs::path temporary = starter != nullptr && *starter != '\0' ? fs::path(starter) : fs::temp_directory_path(ec);
    if (ec)
        temporary = "/tmp";
    std::string pattern = (temporary / ("run-" + std::to_string(getpid()) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "%s: cannot make a run folder in %s: %s\n", fs::path(program).filename().c_str(),
                     temporary.c_str(), std::strerror(errno));
        return {};
    }
    setenv(kRunFolderVariable, pattern.c_str(), 1);
    return fs::path(pattern);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return CheckedStandardOutput(argv[0], RUN_ALL_TESTS());

    const fs::path home = fs::current_path();
    const fs::path own = MakeRunFolder(argv[0]);
    if (own.empty())
        return 1;
    fs::current_path(own);
    testing::UnitTest::GetInstance()->listeners().Append(
        new FreshSettingsForEachTest(own / "settings"));

    const int result = RUN_ALL_TESTS();

    // A failing run leaves its files behind for inspection, and says where.
    std::error_code ec;
    fs::current_path(home, ec);
    if (result == 0)
        fs::remove_all(own, ec);
    else
        std::fprintf(stderr, "%s: the failing run's files are kept in %s\n",
                     fs::path(argv[0]).filename().c_str(), own.c_str());
    return CheckedStandardOutput(argv[0], result);
}
