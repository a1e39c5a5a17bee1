// Starting programs without a shell: a Windows-style command line split into an argument
// vector, and posix_spawn with that vector.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace tvk::process {

// Splits a command line as Windows programs split theirs: blanks and tabs separate
// arguments outside double quotes; 2n backslashes before a quote give n backslashes and
// the quote opens or closes quoting, 2n+1 give n backslashes and a literal quote; inside
// quotes "" is a literal quote; backslashes elsewhere are kept. The program name (first
// argument) ends at the closing quote or the first blank and keeps its backslashes.
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);

// Starts argv[0] (looked up in PATH when it holds no '/') with argv, the caller's
// environment and no shell. Returns the process id, or -1 when it could not be started
// (empty argv, program not found or not executable).
pid_t Spawn(const std::vector<std::string>& argv);
// Waits for a process started by Spawn; its exit status, or -1 when it did not exit normally.
int WaitForExit(pid_t pid);
// Starts the program and lets it run on its own (it is reaped in the background when it
// ends), its standard input, output and error on /dev/null and none of this program's other
// descriptors open; true when it was started.
bool SpawnDetached(const std::vector<std::string>& argv);

}  // namespace tvk::process
