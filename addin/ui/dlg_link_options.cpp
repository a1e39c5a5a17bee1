// The friction dialog and the preset choice.
#include "addin/ui/dlg_link_options.h"

#include "addin/services/model_context.h"
#include "addin/ui/field_messages.h"
#include "numeric_controls/double_edit.h"
#include "platform/texts/encoding.h"
#include "shared/controls/buttonst.h"
#include "shared/controls/grid_lines.h"
#include "shared/ini/inifile.h"
#include "shared/text/textfile.h"
#include "shared/utility/englishlocale.h"
#include "shared/utility/support_files.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QTreeWidget>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <optional>

namespace torvik_10102006 {

namespace {

// Turns viscous coefficients and sizes into damping rates shown live in a friction dialog, and
// lets the user pick a tabulated coefficient from an ini section. SetFriction fills the members
// and the edits before the friction dialog runs; typing then reaches only the edits and the
// displayed rates. The members follow at OK, once the fields have been checked, and GetFriction
// reads those members. The preset dialog needs its kind before it opens: the kind selects the
// file, section and caption that fill the list. Each selection change there reparses the picked
// row's text into the value the caller reads.
constexpr double kPi = 3.1415926535897;
// Exactly twice kPi as written above, so formulas using either constant agree; the rates are shown
// with four significant digits, far coarser than the digits cut off here.
constexpr double kTwoPi = 6.2831853071794;

// Formats with three decimals and an exponent: 0.00012566 becomes "1.257e-04". The result is plain
// ASCII, so widening it one char at a time is enough.
std::wstring Scientific(double value)
{
  char buffer[64];
  {
    // The locale object lives only in this inner block, so it is gone before the string is built
    // and covers nothing but the formatting.
    CEnglishLocale english;
    std::snprintf(buffer, sizeof buffer, "%.3e", value);
  }
  return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

}  // namespace

// ---- friction ----

CDlgLinkOptions::CDlgLinkOptions(QWidget* parent) : CHelpDialog(kTemplate, parent)
{
  m_strCaption = L"Options liaisons";
  m_strHelpTopic = L"hlp_dlg_frottement";
  setFixedSize(330, 290);
  // This group carries an id because OnInitDialog shows or hides it as a whole; the other two
  // groups stay visible and need none.
  auto* dry = Named(new QGroupBox(QString::fromUtf8("Frottement sec"), this), kIdDryGroup);
  dry->setGeometry(8, 6, 314, 52);
  Named(new QLabel(QString::fromUtf8("Coefficient"), dry), kIdDryLabel)->setGeometry(10, 22, 170, 22);
  m_dryEdit = Named(new CDoubleEdit(dry), kIdDry);
  m_dryEdit->setGeometry(184, 22, 120, 22);

  auto* viscous = new QGroupBox(QString::fromUtf8("Frottement visqueux"), this);
  viscous->setGeometry(8, 62, 314, 104);
  Named(new QLabel(QString::fromUtf8("Coefficient"), viscous), kIdViscousLabel)->setGeometry(10, 22, 170, 22);
  m_viscousEdit = Named(new CDoubleEdit(viscous), kIdViscous);
  m_viscousEdit->setGeometry(184, 22, 120, 22);
  m_viscousEdit->SetUnit(L"Pa.s");
  Named(new QLabel(QString::fromUtf8("Rayon équivalent (mm)"), viscous), kIdRadiusLabel)->setGeometry(10, 48, 170, 22);
  m_radiusEdit = Named(new CDoubleEdit(viscous), kIdRadius);
  m_radiusEdit->setGeometry(184, 48, 120, 22);
  Named(new QLabel(QString::fromUtf8("Longueur équivalente (mm)"), viscous), kIdLengthLabel)->setGeometry(10, 74, 170, 22);
  m_lengthEdit = Named(new CDoubleEdit(viscous), kIdLength);
  m_lengthEdit->setGeometry(184, 74, 120, 22);

  auto* rates = new QGroupBox(QString::fromUtf8("Taux d'amortissement"), this);
  rates->setGeometry(8, 170, 314, 78);
  const struct {
    int id;
    const char* label;
    const char* unit;
    int top;
  } rows[] = {{kIdTranslation, "Trans.", "N/(m/s)", 22}, {kIdRotation, "Rot.", "N.m/(rad/s)", 48}};
  // Each row takes its id, label, unit and position from the table; the field is read-only because
  // ComputeRates alone fills it.
  for (const auto& row : rows) {
    (new QLabel(QString::fromUtf8(row.label), rates))->setGeometry(10, row.top, 50, 22);
    auto* text = Named(new QLineEdit(rates), row.id);
    text->setReadOnly(true);
    text->setGeometry(62, row.top, 130, 22);
    (new QLabel(QString::fromUtf8(row.unit), rates))->setGeometry(198, row.top, 110, 22);
  }
  // The lookup goes by object name, the id in decimal, and searches nested children, so it reaches
  // the fields inside the group. ComputeRates uses both pointers without a null test, so they must
  // be set before anything can trigger it.
  m_translationText = findChild<QLineEdit*>(QString::number(kIdTranslation));
  m_rotationText = findChild<QLineEdit*>(QString::number(kIdRotation));

  AddButton(1, QString::fromUtf8("OK"))->setGeometry(8, 256, 96, 26);
  AddButton(2, QString::fromUtf8("Annuler"))->setGeometry(117, 256, 96, 26);
  AddButton(9, QString::fromUtf8("Aide"))->setGeometry(226, 256, 96, 26);
  // No friction at 0; a negative coefficient or size would drive the link.
  kinomat::SetField(m_dryEdit, L"Coefficient de frottement sec", kinomat::kNotNegative);
  kinomat::SetField(m_viscousEdit, L"Coefficient de frottement visqueux", kinomat::kNotNegative);
  kinomat::SetField(m_radiusEdit, L"Rayon équivalent", kinomat::kNotNegative);
  kinomat::SetField(m_lengthEdit, L"Longueur équivalente", kinomat::kNotNegative);
  // Connected last, when the edits and both rate fields exist. The dry edit is left out because
  // Rates takes no dry coefficient.
  for (CDoubleEdit* edit : {m_viscousEdit, m_radiusEdit, m_lengthEdit}) {
    connect(edit, &QLineEdit::textChanged, this, [this] { ComputeRates(); });
  }
}

// Call it before the dialog runs: the mask is applied only in OnInitDialog. Values go both to the
// members, which GetFriction returns, and to the edits the user sees.
void CDlgLinkOptions::SetFriction(int kind, int mask, double dry, double viscous, double radius, double length)
{
  // The kind is stored before the edits are written, since each text change runs ComputeRates,
  // which must already use the new formula.
  m_kind = kind;
  m_mask = mask;
  m_dry = dry;
  m_viscous = viscous;
  m_radius = radius;
  m_length = length;
  *m_dryEdit = dry;
  *m_viscousEdit = viscous;
  *m_radiusEdit = radius;
  *m_lengthEdit = length;
  // Needed when only the kind changed: the edits then keep their text and may send no signal. It
  // also replaces rates computed while the edits held a mix of old and new values.
  ComputeRates();
}

// Gives the members, not the edits: after "Annuler" the caller gets back what SetFriction stored.
void CDlgLinkOptions::GetFriction(double& dry, double& viscous, double& radius, double& length) const
{
  dry = m_dry;
  viscous = m_viscous;
  radius = m_radius;
  length = m_length;
}

bool CDlgLinkOptions::OnInitDialog()
{
  CHelpDialog::OnInitDialog();
  // The dry part is hidden when closed, the others are only disabled. Mask 6 (2 + 4), for example,
  // hides the dry group, opens viscous and radius, and greys the length.
  const bool dry = (m_mask & kMaskDry) != 0;
  for (int id : {kIdDry, kIdDryLabel, kIdDryGroup}) ShowItem(id, dry);
  for (int id : {kIdViscous, kIdViscousLabel}) EnableItem(id, (m_mask & kMaskViscous) != 0);
  for (int id : {kIdRadius, kIdRadiusLabel}) EnableItem(id, (m_mask & kMaskRadius) != 0);
  for (int id : {kIdLength, kIdLengthLabel}) EnableItem(id, (m_mask & kMaskLength) != 0);
  ComputeRates();
  return true;
}

// Runs only from OK, after FieldsHold has accepted the fields. Disabled edits are read too, so
// their values come back to the caller as well.
void CDlgLinkOptions::ReadEdits()
{
  m_dry = *m_dryEdit;
  m_viscous = *m_viscousEdit;
  m_radius = *m_radiusEdit;
  m_length = *m_lengthEdit;
}

// Sizes stay in mm here; ComputeRates applies the scale. Both outputs are zeroed first, so a kind
// without a formula, or one with a single rate, shows 0 for the rest.
void CDlgLinkOptions::Rates(int kind, double mu, double radius, double length, double& translation, double& rotation)
{
  const double r = radius;
  const double l = length;
  translation = 0.0;
  rotation = 0.0;
  switch (kind) {
    case 9:
    case 52: translation = kPi * mu * r * r; break;
    case 10:
    case 15:
    case 17:
      // The coefficient times the side area of a cylinder, 2πrl. The rotation has r squared more:
      // once for the speed at the surface, once for the lever arm.
      translation = kTwoPi * mu * r * l;
      rotation = kTwoPi * mu * r * r * r * l;
      break;
    case 12:
      // The plane's rotation goes as R to the fifth power, as the program has always shown
      // it (the disc's viscous torque itself goes as R to the fourth).
      translation = kPi * mu * r * r;
      rotation = 0.5 * kPi * mu * r * r * r * r * r;
      break;
    // The cylinder's rotational formula with the length replaced by the radius, so the length has
    // no effect for this kind.
    case 13: rotation = kTwoPi * mu * r * r * r * r; break;
    case 14:
    // Same rotational term as kinds 10, 15 and 17, with the translation left at 0.
    case 73: rotation = kTwoPi * mu * r * r * r * l; break;
    case 16:
    // The reverse case: the cylinder's translational term alone.
    case 74: translation = kTwoPi * mu * r * l; break;
    default: break;
  }
}

void CDlgLinkOptions::ComputeRates()
{
  double translation = 0.0;
  double rotation = 0.0;
  // Reads the edits rather than the members, so the rates follow the typing before OK.
  Rates(m_kind, *m_viscousEdit, *m_radiusEdit, *m_lengthEdit, translation, rotation);
  // 1e6 turns mm² into m², and 1e12 below turns mm⁴ into m⁴. For kind 10 with mu 0.1, radius 10
  // and length 20, Rates gives 125.66 and 12566, shown as 1.257e-04 and 1.257e-08.
  m_translationText->setText(QString::fromStdWString(Scientific(translation / 1e6)));
  m_rotationText->setText(QString::fromStdWString(Scientific(rotation / 1e12)));
}

std::wstring CDlgLinkOptions::GetTranslationText() const { return m_translationText->text().toStdWString(); }

std::wstring CDlgLinkOptions::GetRotationText() const { return m_rotationText->text().toStdWString(); }

bool CDlgLinkOptions::OnCommand(int id)
{
  if (id == 1) {
    // A number that cannot be used keeps the dialog open, named in a message.
    if (!FieldsHold(*this)) return true;
    // Done before the base class handles OK, so the members are up to date by then. Other commands
    // skip it and leave the members alone.
    ReadEdits();
  }
  return CHelpDialog::OnCommand(id);
}

// ---- presets ----

CDlgParamChoice::CDlgParamChoice(QWidget* parent) : CHelpDialog(kTemplate, parent)
{
  setFixedSize(290, 300);
  m_list = Named(new QTreeWidget(this), kIdList);
  m_list->setGeometry(8, 8, 274, 246);
  m_list->setRootIsDecorated(false);
  m_list->setAllColumnsShowFocus(true);
  // Whole rows picked, with grid lines.
  m_list->setItemDelegate(new CGridLinesDelegate(m_list));
  m_list->setHeaderLabels({QString::fromUtf8("Matériaux"), QString::fromUtf8("Coefficient")});
  m_list->setColumnWidth(0, 150);
  m_list->setColumnWidth(1, 100);
  // Selection changes from a click, the keyboard or clearSelection all arrive here, so OK's state
  // and the value are handled in one place.
  connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { OnRowPicked(); });
  // The filter sits on the viewport because an item view receives its mouse presses there, not on
  // the view itself.
  m_list->viewport()->installEventFilter(this);
  AddButton(1, QString::fromUtf8("OK"))->setGeometry(8, 264, 96, 26);
  AddButton(2, QString::fromUtf8("Cancel"))->setGeometry(186, 264, 96, 26);
}

bool CDlgParamChoice::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress &&
      m_list->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint()) == nullptr) {
    // Clearing a selection emits itemSelectionChanged, so OnRowPicked disables OK; nothing else is
    // needed here.
    m_list->clearSelection();
  }
  // The press is passed on, so the list still handles it normally.
  return CHelpDialog::eventFilter(watched, event);
}

std::wstring CDlgParamChoice::PresetFile(int kind)
{
  // Kinds 0 and 1 share one file, 2 and 3 the other; this split must stay in step with the order
  // of the sections in PresetSection.
  const wchar_t* file = kind <= 1 ? L"Frottement.ini" : L"Chocs.ini";
  const std::filesystem::path folder = stavelo::SupportFolderOf(file);
  return folder.empty() ? std::wstring() : tvk::PathText(folder / tvk::WidePath(file));
}

const wchar_t* CDlgParamChoice::PresetSection(int kind)
{
  static const wchar_t* const kSections[] = {L"Sec", L"Visqueux", L"Rebond", L"Restitution"};
  // A kind outside 0 to 3 falls back to the first entry rather than indexing past the table. The
  // pointer refers to static text, so the caller frees nothing.
  return kSections[kind >= 0 && kind <= 3 ? kind : 0];
}

const wchar_t* CDlgParamChoice::PresetCaption(int kind)
{
  static const wchar_t* const kCaptions[] = {L"Coefficients de frottement sec", L"Coefficients de frottement visqueux",
                                             L"Vitesses de rebond limite", L"Coefficients de restitution"};
  return kCaptions[kind >= 0 && kind <= 3 ? kind : 0];
}

std::optional<double> CDlgParamChoice::PresetValue(const std::wstring& text)
{
  // The number the text starts with, in the C locale, whatever follows it ("0.5x" is 0.5), a
  // negative one or a restitution above 1 as the file gives it. A text that
  // starts with no number, or with one that is not finite, gives none: taken as 0 or as an
  // infinity, a row would fill the page with a value its file does not hold.
  const wchar_t* start = text.c_str();
  wchar_t* end = nullptr;
  double value = 0.0;
  {
    CEnglishLocale english;
    // Parsing stops at the first character that cannot belong to the number, and end is left
    // there. A comma stops it too: "0,5" reads as 0.
    value = std::wcstod(start, &end);
  }
  // An end still at the start means no digits were read; "1e400" overflows to infinity and is
  // refused by the second test, as are "inf" and "nan".
  if (end == start || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool CDlgParamChoice::OnInitDialog()
{
  // Uses the kind as it stands now, so SetPresetKind must come before the dialog runs.
  m_strCaption = PresetCaption(m_presetKind);
  CHelpDialog::OnInitDialog();
  const std::wstring path = PresetFile(m_presetKind);
  if (!path.empty()) {
    // Every key of the section, read whole; each inserted first, so the list reads the
    // file backwards. "nil" marks an entry without value; a value that starts with no
    // finite number is left out and named, with its line, in one message.
    CIniFile file(path);
    std::wstring refused;
    // Without the section the list stays empty and no message appears.
    if (const CSection* section = file.FindSection(PresetSection(m_presetKind))) {
      for (const auto& record : section->m_records) {
        if (record->m_comment || record->m_key.empty()) continue;
        const CRecord* first = section->FindRecord(record->m_key);
        // Only the record FindRecord returns for its key is kept, so a key written twice gives a
        // single row.
        if (first != record.get() || first->m_value == L"nil") continue;
        if (!PresetValue(first->m_value)) {
          // Refused entries are gathered here and reported after the loop, in one message rather
          // than one per entry.
          refused += L"\nligne " + std::to_wstring(PresetLine(path, PresetSection(m_presetKind), record->m_key)) +
                     L" : « " + record->m_key + L"=" + first->m_value + L" »";
          continue;
        }
        // The row keeps the file's raw text, such as "0.5x"; OnRowPicked parses it again when
        // picked. The list owns the row once it is inserted.
        auto* row = new QTreeWidgetItem({QString::fromStdWString(record->m_key), QString::fromStdWString(first->m_value)});
        m_list->insertTopLevelItem(0, row);
      }
    }
    if (!refused.empty()) {
      CurrentModelContext().ShowMessage(
          L"Valeurs inutilisables du fichier " + path + L" (un nombre fini est attendu), ignorées :" + refused,
          tvk::ui::MessageIcon::Warning);
    }
  }
  // OK is enabled at first: pressed before any row was picked it gives the chosen value 0.
  return true;
}

// Reads the file again as plain text, and serves only to locate an entry for the message. The key
// must start its line and match case exactly.
int CDlgParamChoice::PresetLine(const std::wstring& path, const std::wstring& section, const std::wstring& key)
{
  const auto content = stavelo::ReadTextFile(stavelo::PathFromWide(path));
  if (!content) return 0;
  bool inSection = false;
  for (std::size_t i = 0; i < content->lines.size(); ++i) {
    const std::wstring& line = content->lines[i];
    if (!line.empty() && line.front() == L'[') {
      // Any line starting with a bracket ends the previous section. The closing bracket is part of
      // the comparison, so "[Sec]" does not match "[Section]", while text after it is accepted.
      inSection = line.rfind(L"[" + section + L"]", 0) == 0;
    } else if (inSection && line.rfind(key, 0) == 0 && line.size() > key.size() &&
               line.find_first_not_of(L" \t", key.size()) != std::wstring::npos &&
               line[line.find_first_not_of(L" \t", key.size())] == L'=') {
      // Reached only if blanks at most separate the key from "=", so the key "Acier" does not stop
      // at "Acier dur=0.2". The index counts from 0, the line number from 1.
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

void CDlgParamChoice::OnRowPicked()
{
  const QList<QTreeWidgetItem*> rows = m_list->selectedItems();
  EnableItem(1, !rows.isEmpty());
  // With no row left, m_value keeps the last pick; OK has just been disabled, so it cannot be
  // confirmed from this state.
  if (rows.isEmpty()) return;
  // OnInitDialog adds only rows whose text passed PresetValue, so the 0.0 is a fallback that
  // listed rows do not need.
  m_value = PresetValue(rows.front()->text(1).toStdWString()).value_or(0.0);
}

}  // namespace torvik_10102006
