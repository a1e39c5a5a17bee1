// Files a program holds open, kept from the writers that write where the user chooses.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace tvk {

/// Says why the file a user chose may not be written (in the user's words), or nothing when it
/// may: a program that holds files open (an assembly, its studies, its log, the design it was
/// read from) installs one, so that a text, an export or an archive written where the user
/// points never replaces one of them, whatever link or spelling leads there.
using WriteGuard = std::function<std::wstring(const std::filesystem::path& chosen)>;

/// Installs the guard of the process (an empty one removes it).
void SetWriteGuard(WriteGuard guard);

/// The installed guard's answer for `chosen`; empty when none is installed or it allows the
/// write. Writers of a file the user chose ask before they write and show the answer.
std::wstring WriteRefusal(const std::filesystem::path& chosen);

}  // namespace tvk
