// Column names with units and rows of numbers for the results CSV; the columns of each part,
// joint and load follow the fields of the solver's result records.
#include "results_table.h"

#include <array>
#include <charconv>
#include <cstring>

namespace vorta_run {
namespace {

// One column of an object's block: the field's name and SI unit, and its place among the
// record's doubles.
struct Column {
  const char* name;
  const char* unit;
  // Multiplied by the size of a double it is the byte offset in the record: index 39 is byte 312.
  int index;  // index of the double in the record, read as an array of doubles
};

// Covers the first 18 of the record's 34 doubles; the others are not reported.
constexpr std::array<Column, 18> part_columns = {{
    {"rx", "rad", 0},     {"ry", "rad", 1},     {"rz", "rad", 2},
    {"x", "m", 3},        {"y", "m", 4},        {"z", "m", 5},
    {"wx", "rad/s", 6},   {"wy", "rad/s", 7},   {"wz", "rad/s", 8},
    {"vx", "m/s", 9},     {"vy", "m/s", 10},    {"vz", "m/s", 11},
    {"dwx", "rad/s2", 12}, {"dwy", "rad/s2", 13}, {"dwz", "rad/s2", 14},
    {"ax", "m/s2", 15},   {"ay", "m/s2", 16},   {"az", "m/s2", 17},
}};

// Indices 30 to 38 are left out and P is read from 39, which is why a column carries its index
// instead of relying on its place in the table.
constexpr std::array<Column, 31> joint_columns = {{
    {"q1", "rad", 0},      {"q2", "rad", 1},      {"q3", "rad", 2},
    {"q4", "m", 3},        {"q5", "m", 4},        {"q6", "m", 5},
    {"dq1", "rad/s", 6},   {"dq2", "rad/s", 7},   {"dq3", "rad/s", 8},
    {"dq4", "m/s", 9},     {"dq5", "m/s", 10},    {"dq6", "m/s", 11},
    {"acc1", "rad/s2", 12}, {"acc2", "rad/s2", 13}, {"acc3", "rad/s2", 14},
    {"acc4", "m/s2", 15},  {"acc5", "m/s2", 16},  {"acc6", "m/s2", 17},
    {"Fx", "N", 18},       {"Fy", "N", 19},       {"Fz", "N", 20},
    {"Mx", "N.m", 21},     {"My", "N.m", 22},     {"Mz", "N.m", 23},
    {"C1x", "m", 24},      {"C1y", "m", 25},      {"C1z", "m", 26},
    {"C2x", "m", 27},      {"C2y", "m", 28},      {"C2z", "m", 29},
    {"P", "W", 39},
}};

constexpr std::array<Column, 13> load_columns = {{
    {"A1x", "m", 0},  {"A1y", "m", 1},  {"A1z", "m", 2},
    {"A2x", "m", 3},  {"A2y", "m", 4},  {"A2z", "m", 5},
    {"Fx", "N", 6},   {"Fy", "N", 7},   {"Fz", "N", 8},
    {"Mx", "N.m", 9}, {"My", "N.m", 10}, {"Mz", "N.m", 11},
    {"P", "W", 12},
}};

// The tables address the records by position, so a record that grows or shrinks must stop the
// build before columns shift. A change of field order keeps the size and passes here: the tables
// then need changing by hand.
static_assert(sizeof(res_piece_struct) == 34 * sizeof(double));
static_assert(sizeof(res_liaison_struct) == 40 * sizeof(double));
static_assert(sizeof(res_effort_struct) == 13 * sizeof(double));

// Each cell starts with its comma because the abscissa column is already written. The whole label
// goes through csv_field, so a comma in an object's name does not split the cell: a part "Bras"
// starts with ",Bras.rx [rad]".
template <std::size_t N>
void write_header_block(std::ostream& out, const std::string& object,
                        const std::array<Column, N>& columns) {
  for (const auto& column : columns)
    out << ',' << csv_field(object + "." + column.name + " [" + column.unit + "]");
}

// The record's doubles in declaration order; the records are packed arrays of doubles.
template <std::size_t N, class Record>
void write_row_block(std::ostream& out, const Record& record, const std::array<Column, N>& columns) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  for (const auto& column : columns) {
    double value = 0.0;
    // Copying the bytes reads the double without a cast of the record to an array of doubles,
    // which the aliasing rules do not cover.
    std::memcpy(&value, bytes + column.index * sizeof(double), sizeof(double));
    out << ',' << csv_number(value);
  }
}

}  // namespace

// Inner quotes are doubled, so a"b becomes "a""b"; text with no special character is returned
// unquoted.
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string csv_number(double value) {
  std::array<char, 32> buffer{};
  // Without a precision to_chars gives the shortest text that reads back as the same double, at
  // most 24 characters, so the buffer cannot run out. It writes no terminating zero, hence the
  // length taken from result.ptr.
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

// The stream and the names are kept by reference and must outlive the table.
ResultsTable::ResultsTable(std::ostream& out, const MechanismNames& names, bool time_abscissa,
                           bool with_loads)
    : out_(out), names_(names), time_abscissa_(time_abscissa), with_loads_(with_loads) {}

// Blocks come in the order parts, joints, loads, and write_row must keep the same order.
void ResultsTable::write_header() {
  out_ << (time_abscissa_ ? "t [s]" : "parameter [-]");
  for (const auto& part : names_.parts) write_header_block(out_, part, part_columns);
  for (const auto& joint : names_.joints) write_header_block(out_, joint, joint_columns);
  if (with_loads_)
    for (const auto& load : names_.loads) write_header_block(out_, load, load_columns);
  out_ << '\n';
}

// The number of cells follows the vectors in results, while the header follows the names: both
// need the same number of objects, or the values stand under the wrong columns.
void ResultsTable::write_row(const PositionResults& results) {
  out_ << csv_number(results.abscissa);
  for (const auto& part : results.parts) write_row_block(out_, part, part_columns);
  for (const auto& joint : results.joints) write_row_block(out_, joint, joint_columns);
  if (with_loads_)
    for (const auto& load : results.loads) write_row_block(out_, load, load_columns);
  out_ << '\n';
}

}  // namespace vorta_run
