// The scan of a STEP file's text made before the reader helper reads it: one pass over its
// bytes, in bounded memory, that refuses what no design holds and what would hurt the reader.
#pragma once

#include <cstddef>
#include <string>

namespace tvk::cad {

/// Deepest nesting of parentheses a STEP file may have: a design's entities nest theirs a few
/// levels (lists of lists of control points inside a complex entity: 5), and the reader's
/// parser recurses on each level.
inline constexpr int kMaxStepNesting = 64;
/// Longest string a STEP file may hold: names and descriptions take a few hundred bytes.
inline constexpr std::size_t kMaxStepStringBytes = std::size_t{1} << 20;
/// Largest coordinate of a point, in the file's unit: 10 km in micrometres, beyond any
/// design in any unit the reader takes.
inline constexpr double kMaxStepCoordinate = 1e10;

/// Why the text of a STEP file cannot be a design worth reading, in French, naming the entity
/// at fault ("#12"); empty when it may be. Refused: parentheses nested deeper than
/// kMaxStepNesting or not closed before the end of their entity, a string longer than
/// kMaxStepStringBytes, a number that is not finite or
/// too long to be one, a point's coordinate beyond kMaxStepCoordinate, an entity defined
/// twice, a reference to an entity the file does not define, and a file without any solid
/// (no entity of a solid's, a shell's or a face's kind, and no part kept in a file of its own).
std::string StepTextProblem(const std::string& path);

}  // namespace tvk::cad
