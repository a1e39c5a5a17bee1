// The report of a mechanism built from an assembly: parts and links as text or JSON.
#pragma once

#include <set>
#include <string>

namespace torvik_10102006 {

class CMechanism;

/// Parts (name, component, mass, centre of gravity), then links (name, kind, parts, centre,
/// X row, kind values, mates), then loads, one per line.
std::string FormatMechanismText(CMechanism& mechanism);
/// The same as one JSON object {"parts": [...], "links": [...], "loads": [...]}, its numbers
/// written so that they read back to the same doubles.
std::string FormatMechanismJson(CMechanism& mechanism);

/// The names of the mates the links were built from.
std::set<std::string> LinkedMateNames(CMechanism& mechanism);

/// Reads "X,Y,Z" (three finite numbers, commas, nothing else) into out; false when it is not
/// that.
bool ParseVector(const std::string& text, double out[3]);

}  // namespace torvik_10102006
