// The messages that refuse a typed number, naming its field: a text that is no number, a
// value that is not finite, a value out of its range (shared with the calculation window).
#pragma once

#include "addin/services/model_context.h"
#include "numeric_controls/field_check.h"

#include <QWidget>

namespace torvik_10102006 {

using kinomat::FieldMessage;
using kinomat::kFieldNotANumberText;
using kinomat::kFieldNotFiniteText;
using kinomat::kFieldRangeText;

/// Whether every named field of the window can be used; the first that cannot is named in an
/// error message and gets the focus.
inline bool FieldsHold(QWidget& window)
{
  const std::wstring refusal = kinomat::CheckFields(window);
  if (refusal.empty()) return true;
  CurrentModelContext().ShowMessage(refusal, tvk::ui::MessageIcon::Error);
  return false;
}

}  // namespace torvik_10102006
