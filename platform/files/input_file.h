// Why a file named on a command line or chosen by a person cannot be read, said before
// reading it: a missing file, a directory or an empty file is refused by name, with its reason.
#pragma once

#include <string>

namespace tvk {

enum class InputFileState { Readable, Missing, Directory, NotRegular, Unopenable, Empty };

/// Readable when the path names a regular file, not empty, that this process may open.
InputFileState InputFileStateOf(const std::string& path);

/// Empty when the file is readable; else the reason in a few English words ("no such file",
/// "is a directory", "is empty", "cannot be opened: Permission denied").
std::string InputFileProblem(const std::string& path);

}  // namespace tvk
