// The check of a typed number: the messages, the range text and the walk through a window's
// named fields.
#include "numeric_controls/field_check.h"

#include "numeric_controls/double_edit.h"
#include "numeric_controls/inplace_edit.h"
#include "numeric_controls/num_edit.h"
#include "numeric_controls/number_format.h"
#include "numeric_controls/say.h"

#include <QLineEdit>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kinomat {

namespace {

// The name and range live on the widget as dynamic Qt properties, so a check needs only the widget
// itself, whatever its edit class.
constexpr const char* kNameProperty = "fieldName";
constexpr const char* kMinimumProperty = "fieldMinimum";
constexpr const char* kMaximumProperty = "fieldMaximum";
constexpr const char* kExcludedProperty = "fieldMinimumExcluded";
constexpr const char* kWholeProperty = "fieldWhole";

// As "%g" writes it, with a decimal point whatever the process locale.
std::wstring Number(double x) { return kinomat::numtext::Widen(kinomat::numtext::General(x, 6)); }

void Mark(QWidget& edit, const std::wstring& name, const FieldRange& range)
{
  edit.setProperty(kNameProperty, QString::fromStdWString(name));
  SetFieldRange(edit, range);
}

}  // namespace

std::wstring FieldMessage(const wchar_t* format, const std::wstring& field)
{
  wchar_t text[512];
  std::swprintf(text, 512, format, field.c_str());
  return text;
}

// An infinite bound adds no words: 1 to 100000 gives "≥ 1 et ≤ 100000", a lone maximum of 5 gives
// "≤ 5". Bounds show six significant digits, so 1234567 reads "1.23457e+06".
std::wstring RangeText(const FieldRange& range)
{
  std::wstring text;
  if (std::isfinite(range.minimum)) text = (range.minimumExcluded ? L"> " : L"≥ ") + Number(range.minimum);
  if (std::isfinite(range.maximum)) text += (text.empty() ? L"≤ " : L" et ≤ ") + Number(range.maximum);
  return text;
}

std::wstring RangeMessage(const std::wstring& field, const FieldRange& range)
{
  wchar_t text[512];
  std::swprintf(text, 512, kFieldRangeText, field.c_str(), RangeText(range).c_str());
  return text;
}

// The first failing test picks the message, so the order matters. Infinity equals its own
// truncation and lies within an unbounded range, so only the finite test stops it. With kCount,
// 0.5 is refused as not whole and 0 as out of range.
std::wstring FieldRefusal(const std::wstring& field, bool readable, double value, const FieldRange& range)
{
  if (!readable) return FieldMessage(kFieldNotANumberText, field);
  if (!std::isfinite(value)) return FieldMessage(kFieldNotFiniteText, field);
  if (range.whole && value != std::trunc(value)) return FieldMessage(kFieldWholeText, field);
  if (!range.Holds(value)) return RangeMessage(field, range);
  return {};
}

// Strips any run of trailing colons, equal signs and blanks, so "x = " gives "x"; the same
// characters inside the label stay.
std::wstring FieldNameOfLabel(std::wstring label)
{
  while (!label.empty() && (label.back() == L':' || label.back() == L'=' || label.back() == L' ')) label.pop_back();
  return label;
}

std::wstring FieldRefusal(const std::wstring& field, CDoubleEdit& edit, const FieldRange& range)
{
  // An empty formula evaluates to 0 without error, so the text itself must be tested to refuse a
  // blank field.
  const bool readable = edit.GetError() == 0 && !edit.text().trimmed().isEmpty();
  return FieldRefusal(field, readable, readable ? static_cast<double>(edit) : 0.0, range);
}

CDoubleEdit* SetField(CDoubleEdit* edit, const std::wstring& name, const FieldRange& range)
{
  Mark(*edit, name, range);
  return edit;
}

CNumEdit* SetField(CNumEdit* edit, const std::wstring& name, const FieldRange& range)
{
  Mark(*edit, name, range);
  return edit;
}

std::wstring FieldName(const QWidget& edit) { return edit.property(kNameProperty).toString().toStdWString(); }

// A property never set reads as 0 or false, which would give the range 0 to 0 rather than an
// unbounded one. Read it only from a field that went through SetField or SetFieldRange; CheckField
// tests the name first for this reason.
FieldRange FieldRangeOf(const QWidget& edit)
{
  FieldRange range;
  range.minimum = edit.property(kMinimumProperty).toDouble();
  range.maximum = edit.property(kMaximumProperty).toDouble();
  range.minimumExcluded = edit.property(kExcludedProperty).toBool();
  range.whole = edit.property(kWholeProperty).toBool();
  return range;
}

void SetFieldRange(QWidget& edit, const FieldRange& range)
{
  edit.setProperty(kMinimumProperty, range.minimum);
  edit.setProperty(kMaximumProperty, range.maximum);
  edit.setProperty(kExcludedProperty, range.minimumExcluded);
  edit.setProperty(kWholeProperty, range.whole);
}

std::wstring CheckField(QWidget& edit)
{
  const std::wstring name = FieldName(edit);
  if (name.empty()) return {};
  if (auto* formula = qobject_cast<CDoubleEdit*>(&edit)) return FieldRefusal(name, *formula, FieldRangeOf(edit));
  if (auto* number = qobject_cast<CNumEdit*>(&edit)) {
    const int code = number->Classify(number->text().toStdWString());
    FieldRange range = FieldRangeOf(edit);
    if (code == CNumEdit::kOutOfRange) {
      // Out of the edit's own range too: the message gives the range both allow.
      double minimum = 0.0, maximum = 0.0;
      number->GetRange(minimum, maximum);
      // Must run before the minimum is raised, since it compares the two original bounds. The
      // bound stays excluded only if the field's own minimum is the one kept: "> 0" with an edit
      // starting at 1 becomes "≥ 1", with an edit starting at -10 it stays "> 0".
      range.minimumExcluded = range.minimumExcluded && range.minimum >= minimum;
      range.minimum = std::max(range.minimum, minimum);
      range.maximum = std::min(range.maximum, maximum);
      return RangeMessage(name, range);
    }
    const bool readable = code == CNumEdit::kValid;
    return FieldRefusal(name, readable, readable ? number->GetValue() : 0.0, range);
  }
  return {};
}

std::wstring CheckFields(QWidget& window)
{
  for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
    // Visibility is taken relative to the window, so fields still count while the window itself is
    // not shown, but not those inside a hidden panel.
    if (!edit->isVisibleTo(&window) || !edit->isEnabled() || edit->isReadOnly()) continue;
    std::wstring refusal = CheckField(*edit);
    if (!refusal.empty()) {
      edit->setFocus();
      return refusal;
    }
  }
  return {};
}

bool ExchangeNumber(CDataExchange* pDX, int id, CDoubleEdit& edit, double min, double max)
{
  if (pDX == nullptr || pDX->m_bFailed) return false;
  if (pDX->m_bSaveAndValidate && (edit.GetError() != 0 || !std::isfinite(static_cast<double>(edit)))) {
    Say(FieldRefusal(FieldName(edit), edit), tvk::ui::MessageIcon::Error);
    edit.setFocus();
    // Later calls with the same exchange return false at once, so the user gets one message and
    // the focus stays on this field.
    pDX->m_bFailed = true;
    return false;
  }
  // The bounds are checked only once the transfer has succeeded.
  return DDX_DoubleEdit(pDX, id, edit) && DDV_DoubleEdit(pDX, edit, min, max);
}

}  // namespace kinomat
