// Curve files gathered into one curve data block: each file one curve of its own points,
// named after the file, its unit line as the ordinate's unit.
#pragma once

#include "shared/tables/tvktable.h"

#include <string>
#include <vector>

class CUnitTranslator;

namespace curvano {

/// A data block of several studies (one curve per file, each with its own points) read
/// through Stavelo's curve-file reader. The abscissa is time in seconds; a file without a
/// unit line gets the ordinate unit "y". The ordinates are handed over in SI: a file's
/// values in a unit of the catalogue (mm, deg...) are converted, so that the curve window,
/// which shows SI values in the curve's unit, shows and exports the file's own numbers. False, with the reason in error, when a file cannot
/// be read, or when there is no file or more than 256.
/// `units` is the catalogue to convert with (null: the support folder's).
bool DataBlockFromCurveFiles(const std::vector<std::wstring>& paths, CCrbDataStruct& block, std::wstring& error,
                             const CUnitTranslator* units = nullptr);

/// A table block (one curve per file, a page each in the curve window) from curve files that
/// share their abscissas: rows of the abscissa and each file's ordinate. False, with the
/// reason in error, when a file cannot be read or the files' abscissas differ.
bool TableFromCurveFiles(const std::vector<std::wstring>& paths, CCrbDataStruct& block, std::wstring& error);

}  // namespace curvano
