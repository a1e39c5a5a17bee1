// Process start: the Windows command-line splitting rules and posix_spawn with an argument
// vector, so arguments with blanks, quotes or ';' reach the program intact.
#include "platform/process/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <system_error>
#include <thread>

extern char** environ;

namespace tvk::process {
namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Reads the program name at pos: up to the closing quote when quoted, else to a blank.
std::wstring readProgramName(std::wstring_view line, std::size_t& pos)
{
    std::wstring name;
    if (pos < line.size() && line[pos] == L'"') {
        const std::size_t close = line.find(L'"', pos + 1);
        const std::size_t end = close == std::wstring_view::npos ? line.size() : close;
        name = line.substr(pos + 1, end - pos - 1);
        pos = end == line.size() ? end : end + 1;
    } else {
        while (pos < line.size() && !isBlank(line[pos])) {
            name += line[pos++];
        }
    }
    return name;
}

// Reads one argument at pos (which is not a blank) following the quoting rules.
std::wstring readArgument(std::wstring_view line, std::size_t& pos)
{
    std::wstring arg;
    bool quoted = false;
    while (pos < line.size() && (quoted || !isBlank(line[pos]))) {
        std::size_t backslashes = 0;
        while (pos < line.size() && line[pos] == L'\\') {
            ++backslashes, ++pos;
        }
        if (pos < line.size() && line[pos] == L'"') {
            arg.append(backslashes / 2, L'\\');
            if (backslashes % 2 == 1) {
                arg += L'"';
            } else if (quoted && pos + 1 < line.size() && line[pos + 1] == L'"') {
                arg += L'"';
                ++pos;
            } else {
                quoted = !quoted;
            }
            ++pos;
        } else {
            arg.append(backslashes, L'\\');
            if (backslashes == 0 && pos < line.size()) {
                arg += line[pos++];
            }
        }
    }
    return arg;
}

void skipBlanks(std::wstring_view line, std::size_t& pos)
{
    while (pos < line.size() && isBlank(line[pos])) {
        ++pos;
    }
}

}  // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine)
{
    std::vector<std::wstring> args;
    std::size_t pos = 0;
    skipBlanks(commandLine, pos);
    if (pos == commandLine.size()) {
        return args;
    }
    args.push_back(readProgramName(commandLine, pos));
    for (skipBlanks(commandLine, pos); pos < commandLine.size(); skipBlanks(commandLine, pos)) {
        args.push_back(readArgument(commandLine, pos));
    }
    return args;
}

namespace {

pid_t SpawnWith(const std::vector<std::string>& argv, const posix_spawn_file_actions_t* actions)
{
    if (argv.empty() || argv[0].empty()) {
        return -1;
    }
    std::vector<char*> pointers;
    for (const std::string& a : argv) {
        pointers.push_back(const_cast<char*>(a.c_str()));
    }
    pointers.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0].c_str(), actions, nullptr, pointers.data(), environ);
    return error == 0 ? pid : -1;
}

}  // namespace

pid_t Spawn(const std::vector<std::string>& argv) { return SpawnWith(argv, nullptr); }

int WaitForExit(pid_t pid)
{
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool SpawnDetached(const std::vector<std::string>& argv)
{
    // A program left to run on its own keeps none of this program's files: holding its standard
    // streams, it would keep a pipe reading this program's output open long after it ended, and
    // holding its other descriptors (a log open for writing, a script being read), it would keep
    // them open, and writable, behind this program's back.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return false;
    }
    const bool prepared = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
                          posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
                          posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0 &&
                          posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
    const pid_t pid = prepared ? SpawnWith(argv, &actions) : -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pid < 0) {
        return false;
    }
    try {
        std::thread([pid] { WaitForExit(pid); }).detach();
    } catch (const std::system_error&) {
        // No thread to reap it: the program still runs; it stays a zombie until we exit.
    }
    return true;
}

}  // namespace tvk::process
