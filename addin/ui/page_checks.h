// What the link and load data pages share: the document's length unit as they show it, and a
// page's check before Finish, whose refusal is shown as an error box.
#pragma once

#include "addin/linksloads/linkdata.h"
#include "addin/services/model_context.h"

#include <string>

namespace torvik_10102006 {

/// The factor from the document's length unit to metres (1 without a document).
inline double UnitFactor()
{
  const LengthUnit unit = ActiveLengthUnit();
  return unit.metresPerUnit != 0.0 ? unit.metresPerUnit : 1.0;
}

/// The label of the document's length unit.
inline std::wstring UnitLabel() { return ActiveLengthUnit().label; }

/// The refusal of a page's check, shown as an error box.
inline void Refuse(const wchar_t* text) { CurrentModelContext().ShowMessage(text, tvk::ui::MessageIcon::Error); }

/// A page's check: true when it holds, else its refusal shown and false.
inline bool Holds(bool holds, const wchar_t* refusal)
{
  if (!holds) Refuse(refusal);
  return holds;
}

}  // namespace torvik_10102006
