// Tests of process start: the command-line splitting rules as a table, and programs
// started with an argument vector so blanks, quotes and ';' arrive intact.
#include "platform/process/process.h"

#include "argv_dump.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

using namespace tvk::process;

struct SplitCase {
    const wchar_t* line;
    std::vector<std::wstring> args;
};

const SplitCase kSplitCases[] = {
    {L"", {}},
    {L"   ", {}},
    {L"prog", {L"prog"}},
    {L"prog a  b\tc", {L"prog", L"a", L"b", L"c"}},
    {L"\"C:\\Program Files\\x.exe\" \"one arg; two\"", {L"C:\\Program Files\\x.exe", L"one arg; two"}},
    {L"C:\\dir\\x.exe a\\b", {L"C:\\dir\\x.exe", L"a\\b"}},
    {L"p a\\\\\"b c\"", {L"p", L"a\\b c"}},           // 2n backslashes: n, then quoting
    {L"p a\\\\\\\"b", {L"p", L"a\\\"b"}},             // 2n+1: n and a literal quote
    {L"p \"a\"\"b\"", {L"p", L"a\"b"}},               // "" inside quotes
    {L"p \"\"", {L"p", L""}},                         // empty argument
    {L"p \"unterminated arg", {L"p", L"unterminated arg"}},
    {L"p a\\", {L"p", L"a\\"}},
};

TEST(Process, SplitCommandLine)
{
    for (const SplitCase& c : kSplitCases) {
        EXPECT_EQ(SplitCommandLine(c.line), c.args) << "line: [" << testing::PrintToString(std::wstring(c.line)) << "]";
    }
}

TEST(Process, SpawnPassesArgumentsIntact)
{
    const auto file = PrepareArgvDump("spawn");
    const std::vector<std::string> args = {"a b; c", "\"quoted\"", "$HOME", "*", ""};
    std::vector<std::string> argv = {ArgvDumpProgram()};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = Spawn(argv);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForExit(pid), 0);
    EXPECT_EQ(AwaitArgvDump(file), args);
}

TEST(Process, SpawnDetachedStartsTheProgram)
{
    const auto file = PrepareArgvDump("detached");
    ASSERT_TRUE(SpawnDetached({ArgvDumpProgram(), "x; y"}));
    EXPECT_EQ(AwaitArgvDump(file), (std::vector<std::string>{"x; y"}));
}

// A program left to run on its own holds none of this program's streams: what it writes goes
// nowhere, and a pipe reading this program's output ends with this program.
TEST(Process, SpawnDetachedKeepsNoneOfTheStreams)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = dup(1), savedErr = dup(2);
    dup2(pipeEnds[1], 1);
    dup2(pipeEnds[1], 2);
    const bool started = SpawnDetached({"sh", "-c", "echo leaked; echo leaked >&2"});
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    close(pipeEnds[1]);
    ASSERT_TRUE(started);
    std::string read;
    char buffer[64];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) read.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    EXPECT_EQ(read, "");
}

// Nor does it hold this program's other files: a file open for writing and a pipe, both
// without close-on-exec, are not among the descriptors the program lists for itself.
TEST(Process, SpawnDetachedKeepsNoneOfTheOtherFiles)
{
    const auto file = PrepareArgvDump("descriptors");
    const int written = ::open("descriptors.log", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int pipeEnds[2];
    ASSERT_GE(written, 3);
    ASSERT_EQ(pipe(pipeEnds), 0);
    // The shell hands the listing of ls's own descriptors to the helper, which writes it: the
    // three streams and the folder ls reads, nothing more.
    const bool started = SpawnDetached({"sh", "-c", "exec \"$0\" $(ls /proc/self/fd)", ArgvDumpProgram()});
    close(written);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    ASSERT_TRUE(started);
    EXPECT_EQ(AwaitArgvDump(file), (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST(Process, MissingProgramIsNotStarted)
{
    EXPECT_EQ(Spawn({"/no/such/program"}), -1);
    EXPECT_EQ(Spawn({"torvik-no-such-program-in-path"}), -1);
    EXPECT_EQ(Spawn({}), -1);
    EXPECT_FALSE(SpawnDetached({""}));
}

}  // namespace
