// The parameter file of a study ("<study path>.ini"): one "DOF #n" section per uniform
// driven motion and a "Loads" section, read into pages of defaults and written back on OK.
#pragma once

#include "calcwindow/calcul/condition_contract.h"

#include <string>
#include <vector>

class CIniFile;

namespace kinomat {

/// One degree of freedom offered for export: a uniform driven motion with its bounds.
struct DofPage {
  int index = 0;  ///< the motion's index among all driven motions
  int kind = 0;
  bool active = false;
  bool displacement = false;
  std::wstring link;
  std::wstring component;
  bool translation = false;
  std::wstring label;
  double value = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  int steps = 250;
  double pageSize = 0.0;
};

/// One load that can be made a parameter.
struct LoadItem {
  std::wstring name;
  int icon = 0;
  bool checked = false;
};

/// The component's label as the grids show it (loads: "Mx" .. "Fz"; else "Rx" .. "Tz");
/// "Unknown" for a value that is no single component bit.
std::wstring ComponentLabel(int bit, bool asLoad);

/// "%lf" of a number in the C locale whatever the process locale is.
std::wstring FormatFixed(double value);

/// The pages of the uniform motions of the condition's current study, with the values the
/// file keeps for them when its section still matches the motion's link and value.
std::vector<DofPage> ReadDofPages(CCondition& condition, const CIniFile& file);
/// The loads that can be parameters, checked as the file's "Loads" section says.
std::vector<LoadItem> ReadLoadItems(CCondition& condition, const CIniFile& file);
/// Writes every page's section, then the loads. False, with why in *reason (French), when the
/// file could not be written.
bool WriteParameters(CIniFile& file, const std::vector<DofPage>& pages, const std::vector<LoadItem>& loads,
                     std::wstring* reason = nullptr);

}  // namespace kinomat
