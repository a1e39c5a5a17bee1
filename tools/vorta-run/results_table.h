// The CSV table of a study's results: one header row naming every column with its SI unit,
// then one row per computed position.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "mechanism_names.h"
#include "vorta64.h"

namespace vorta_run {

// Results of one position as the solver reports them.
struct PositionResults {
  double abscissa = 0.0;  // time (s) or the geometric parameter
  std::vector<res_piece_struct> parts;
  std::vector<res_liaison_struct> joints;
  std::vector<res_effort_struct> loads;  // empty in geometric and kinematic studies
};

// Writes the table; the columns are fixed by the names and by whether loads are reported.
class ResultsTable {
 public:
  ResultsTable(std::ostream& out, const MechanismNames& names, bool time_abscissa,
               bool with_loads);

  void write_header();
  void write_row(const PositionResults& results);

 private:
  std::ostream& out_;
  const MechanismNames& names_;
  bool time_abscissa_;
  bool with_loads_;
};

// A field of a CSV row: quoted when it holds a comma, a quote or a line end.
std::string csv_field(const std::string& text);

// A number written with the C locale's point, round-trip exact.
std::string csv_number(double value);

}  // namespace vorta_run
