// The programs the add-in starts beside itself: the curve editors in the "Editeurs" folder
// and the spreadsheet converter, run from the program folder as argument vectors.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace torvik_10102006 {

/// Starts a program with its argument vector (argv[0] is the program's absolute path);
/// true when it started.
using ProcessStarter = std::function<bool(const std::vector<std::string>& argv)>;
/// Replaces the way programs are started (tests record the vectors); an empty starter puts
/// back the default, which spawns the program without a shell. Returns the previous one.
ProcessStarter SetProcessStarter(ProcessStarter starter);

/// The options value naming the curve editor, and the two editors it may name.
inline constexpr const wchar_t* kCurveEditorValue = L"Zazizar de courbes";
inline constexpr const wchar_t* kFirstEditor = L"Quelmedit.exe";
inline constexpr const wchar_t* kSecondEditor = L"Zazizar.exe";
/// The folder of the editors inside the program folder, and the converter's stored name.
inline constexpr const char* kEditorFolder = "Editeurs";
inline constexpr const wchar_t* kConverterName = L"Parlux.exe";

/// The curve editor the options name; "Quelmedit.exe" when missing or empty.
std::wstring GetCurveEditorSetting();
/// Stores the editor's name, only when the options key exists; true when written.
bool SetCurveEditorSetting(const std::wstring& name);

/// The file of a stored program name here: the name in lower case when it is the
/// converter's, with a final ".exe" dropped. Empty for a name that is empty or would reach
/// outside its folder (a "/" or "..").
std::string ProgramFileName(const std::wstring& storedName);

/// Where a program of that file (in the sub-folder when not empty) is started from: the
/// installation folder, else the "bin" folder beside it, where a build and an installed tree
/// put their programs when the add-in sits in "lib"; the first executable file found, or the
/// installation folder's path when neither holds one.
std::string ProgramPath(const std::string& subFolder, const std::string& file);

/// Starts the curve editor the options name from "Editeurs" (`ProgramPath`), with the
/// argument (a file name) as its one argument when not empty. A refused name or a failed
/// start is told in a message; true when started.
bool StartCurveEditor(const std::wstring& argument);
/// Starts the converter (`ProgramPath`), likewise.
bool StartConverter(const std::wstring& argument);

}  // namespace torvik_10102006
