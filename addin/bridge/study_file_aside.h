// A study file the calculation window could not read, put aside under a name of its own so
// that the study shown instead can be written and computed without losing the user's file.
#pragma once

#include <filesystem>
#include <string>

namespace torvik_10102006 {

/// Where a refused study file went.
struct StudyFileAside {
  /// The file the user knows: in the saved study folder when one is given, else the file read.
  std::wstring shown;
  /// The copy kept aside, beside `shown`; empty when the file could not be put aside.
  std::wstring aside;
  /// When the copy could not be written: « impossible d'écrire <copy> : <reason>. »
  std::wstring failure;
};

/// The name a refused "<base>.vsc" is kept under in `folder`: "<base>-refusé.vsc", or
/// "<base>-refusé-2.vsc" and on when a different file already holds that name (a file of the
/// same bytes is that very copy, kept once).
std::filesystem::path AsideName(const std::filesystem::path& folder, const std::filesystem::path& refused);

/// Moves the refused file `read` to its aside name in its own folder, and when `savedFolder`
/// is given (the study folder the saved document holds, of which `read`'s folder is a run's
/// copy) copies it there under its aside name too, beside the saved file, which stays. Nothing
/// is overwritten: the copy is written whole through a temporary renamed into place, and on
/// any failure the file read stays where it was, no part of a copy is left and `aside` is
/// empty (with `failure` naming the copy that could not be written).
StudyFileAside PutStudyFileAside(const std::filesystem::path& read, const std::filesystem::path& savedFolder);

}  // namespace torvik_10102006
