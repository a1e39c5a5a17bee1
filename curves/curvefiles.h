// Curve files gathered into one curve data block: each file one curve of its own points,
// named after the file, its unit line as the ordinate's unit.
#pragma once

#include "shared/tables/tvktable.h"

#include <string>
#include <vector>

namespace curvano {

/// A data block of several studies (one curve per file, each with its own points) read
/// through Stavelo's curve-file reader. The abscissa is time in seconds; a file without a
/// unit line gets the ordinate unit "y". False, with the reason in error, when a file cannot
/// be read, or when there is no file or more than 256.
bool DataBlockFromCurveFiles(const std::vector<std::wstring>& paths, CCrbDataStruct& block, std::wstring& error);

/// A table block (one curve per file, a page each in the curve window) from curve files that
/// share their abscissas: rows of the abscissa and each file's ordinate. False, with the
/// reason in error, when a file cannot be read or the files' abscissas differ.
bool TableFromCurveFiles(const std::vector<std::wstring>& paths, CCrbDataStruct& block, std::wstring& error);

}  // namespace curvano
