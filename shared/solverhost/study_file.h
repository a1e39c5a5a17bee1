// Where a study's initial-conditions file (".vsc") stops the solver's reader for a given model:
// the first line it refuses, and why. Header-only; the add-in and vorta-run name that line when
// lecture_conditions_initiales refuses the file, the solver itself showing nothing.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>

namespace solver_host {

// Why the reader stops at a line.
enum class StudyFileFault {
  kNone,               // the first study block fits the model
  kUnreadable,         // the line is missing or does not hold what the reader expects there
  kMotionCount,        // the number of driven motions is not the degree of mobility
  kJointNumber,        // the joint number is not one of the model's joints
  kHyperstaticCount,   // the number of hyperstatic components is not the hyperstatism degree
};

struct StudyFileProblem {
  int line = 0;  // 1-based; 0 with kNone
  StudyFileFault fault = StudyFileFault::kNone;
};

// Highest joint number the solver accepts in the file (joint numbers travel through one byte).
inline constexpr int kStudyFileHighestJoint = 255;

namespace study_file_detail {

// The file's lines, CR LF or LF ended, numbered from 1, as the solver reads them.
class Lines {
 public:
  explicit Lines(std::string_view text) : m_rest(text) {}

  std::optional<std::string_view> Next()
  {
    ++m_number;
    if (m_done) return std::nullopt;
    const std::size_t end = m_rest.find('\n');
    std::string_view line = m_rest.substr(0, end);
    if (end == std::string_view::npos) {
      m_done = true;
      if (line.empty()) return std::nullopt;
      m_rest = {};
    } else {
      m_rest.remove_prefix(end + 1);
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

  int Number() const { return m_number; }

 private:
  std::string_view m_rest;
  int m_number = 0;
  bool m_done = false;
};

inline std::string_view Leading(std::string_view line)
{
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  if (!line.empty() && line.front() == '+') line.remove_prefix(1);
  return line;
}

// A decimal comma after a number, blanks skipped, which the solver's reader refuses: read up
// to the comma, "0,5" and "0, 5" would be 0.
inline bool DecimalCommaAt(std::string_view text, const char* end)
{
  const char* const last = text.data() + text.size();
  while (end < last && (*end == ' ' || *end == '\t')) ++end;
  return end < last && *end == ',';
}

inline std::optional<int> Integer(std::optional<std::string_view> line)
{
  if (!line) return std::nullopt;
  const std::string_view text = Leading(*line);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || value < 0 || DecimalCommaAt(text, end)) return std::nullopt;
  return value;
}

inline bool Number(std::optional<std::string_view> line)
{
  if (!line) return false;
  const std::string_view text = Leading(*line);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && std::isfinite(value) && !DecimalCommaAt(text, end);
}

// The study kind its word's first letter names, as the solver reads it: C 1, D 4, M 3, S 2,
// anything else 0.
inline int StudyKind(char letter)
{
  switch (letter) {
    case 'C': case 'c': return 1;
    case 'D': case 'd': return 4;
    case 'M': case 'm': return 3;
    case 'S': case 's': return 2;
    default: return 0;
  }
}

}  // namespace study_file_detail

// The first line of the text's first study block that the solver's reader refuses for a model
// of that many joints and those degrees, in the order it reads them.
inline StudyFileProblem FindStudyFileProblem(std::string_view text, int mobility, int hyperstatism,
                                             int joints)
{
  using namespace study_file_detail;
  Lines lines(text);
  auto at = [&lines](StudyFileFault fault) { return StudyFileProblem{lines.Number(), fault}; };
  const int highestJoint = std::min(joints, kStudyFileHighestJoint);
  auto jointLine = [&]() -> std::optional<StudyFileProblem> {
    const std::optional<int> joint = Integer(lines.Next());
    if (!joint) return at(StudyFileFault::kUnreadable);
    if (*joint < 1 || *joint > highestJoint) return at(StudyFileFault::kJointNumber);
    return std::nullopt;
  };
  if (!lines.Next()) return at(StudyFileFault::kUnreadable);
  const auto kindLine = lines.Next();
  if (!kindLine || kindLine->empty()) return at(StudyFileFault::kUnreadable);
  const int kind = StudyKind(kindLine->front());
  const std::optional<int> motions = Integer(lines.Next());
  if (!motions) return at(StudyFileFault::kUnreadable);
  if (*motions != mobility) return at(StudyFileFault::kMotionCount);
  for (int i = 0; i < *motions; ++i) {
    const auto motionKind = lines.Next();
    if (!motionKind || motionKind->empty()) return at(StudyFileFault::kUnreadable);
    if (auto problem = jointLine()) return *problem;
    if (!Integer(lines.Next())) return at(StudyFileFault::kUnreadable);
    for (int k = 0; k < 3; ++k)
      if (!Number(lines.Next())) return at(StudyFileFault::kUnreadable);
    if (!lines.Next()) return at(StudyFileFault::kUnreadable);  // the curve file's name
  }
  if (!Integer(lines.Next()) || !Number(lines.Next())) return at(StudyFileFault::kUnreadable);
  if (kind < 2) return {};
  const std::optional<int> components = Integer(lines.Next());
  if (!components) return at(StudyFileFault::kUnreadable);
  if (*components != hyperstatism) return at(StudyFileFault::kHyperstaticCount);
  for (int j = 0; j < *components; ++j) {
    if (auto problem = jointLine()) return *problem;
    if (!Integer(lines.Next()) || !Number(lines.Next())) return at(StudyFileFault::kUnreadable);
  }
  return {};
}

}  // namespace solver_host
