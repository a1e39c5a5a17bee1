// The part definition sheet: its two pages, the CAD selection it follows, the component's
// mass properties, and the checks and writing of an add or a modification.
#include "addin/ui/part_define_sheet.h"

#include "addin/cad/cad_context.h"
#include "addin/cad/geometry.h"
#include "addin/cad/model_doc_data.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/services/model_context.h"
#include "addin/ui/field_messages.h"
#include "addin/ui/controls/small_controls.h"
#include "shared/controls/smallcontrols.h"
#include "shared/geometry/tvkgeometry.h"
#include "shared/utility/utility.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace torvik_10102006 {

// Lets the user define a mechanism part, new or existing, on a definition page and a page of
// kinetic values. SetPart loads the part into the pages' members, with lengths in the document's
// unit; UpdateData moves data between members and controls; OnAdd reads, checks and only then
// writes the part back in metres. While the definition page is active, a CAD selection replaces
// the component and clears m_current, the flag that tells ComputeMassProperties whether the
// kinetic values still have to be fetched. At most one sheet is published at a time, through
// g_sheet, and it works on the model context that was current when it was built.
const wchar_t* const CPartDefineSheet::kAddCaption = L"Ajout de la pièce";
const wchar_t* const CPartDefineSheet::kModifyCaption = L"Modification de la pièce";
const wchar_t* const CPartDefineSheet::kModifyText = L"Modifier";
const wchar_t* const CPartDefineSheet::kHelpTopicName = L"hlp_dlg_definition_piece";
const wchar_t* const CPartDefineSheet::kNameUsedText = L"Il y a déjà une pièce portant le même nom !";
const wchar_t* const CPartDefineSheet::kComponentUsedText = L"Le composant est utilisé par une autre pièce !";
const wchar_t* const CPartDefineSheet::kComponentMissingText = L"Le document Solidworks ne contient pas le composant !";
const wchar_t* const CPartDefineSheet::kFrameText = L"La définition du repère de base n'est pas correcte !";
const wchar_t* const CPartDefineSheet::kNotANumberText = kFieldNotANumberText;
const wchar_t* const CPartDefineSheet::kNotFiniteText = kFieldNotFiniteText;
const wchar_t* const CPartDefineSheet::kNegativeMassText = L"La masse doit être positive ou nulle !";
const wchar_t* const CPartDefineSheet::kInertiaText =
    L"La matrice d'inertie doit être symétrique et semi-définie positive !";

// Control ids in the order of the kinetic values: the same index serves kIds, m_edits and
// m_values, so index 0 is the mass (1044) and index 5 is Ixy (1024). Reordering one means
// reordering them all, along with kMass to kAxes.
const std::array<int, 25> CPartPropertyPage::kIds = {1044, 1018, 1019, 1020, 1021, 1024, 1025, 1026, 1027,
                                                     1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035, 1036,
                                                     1037, 1038, 1039, 1040, 1041, 1042, 1043};

namespace {

// The open sheet, or null. ShowModeless sets it once the window is created; CloseFor and the
// destructor clear it. It does not own a part: that is m_owned's role.
CPartDefineSheet* g_sheet = nullptr;

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Indexes into the kinetic values.
constexpr int kMass = 0, kCentre = 1, kInertia = 4, kOrigin = 13, kAxes = 16;

// The inertia fields whose text is copied into their mirror: field, mirror (indexes).
constexpr int kMirrors[3][2] = {{kInertia + 1, kInertia + 3}, {kInertia + 2, kInertia + 6}, {kInertia + 5, kInertia + 7}};

// A message that names a kinetic field.
std::wstring KineticFieldMessage(const wchar_t* format, std::size_t field)
{
  return FieldMessage(format, CPartPropertyPage::FieldName(field));
}

// Whether the nine values (row by row) are an inertia matrix: symmetric and without a
// negative eigenvalue, both to a relative tolerance of the largest element.
bool IsInertiaMatrix(const double* m)
{
  // The tolerance follows the largest element, so light and heavy parts are judged alike: with 200
  // as the largest, mirrored elements may differ by 2e-7. The values must be finite, which
  // CheckKineticValues establishes first.
  double scale = 0;
  for (int i = 0; i < 9; ++i) scale = std::max(scale, std::fabs(m[i]));
  // An all-zero matrix is accepted, as for a part without inertia.
  if (scale == 0) return true;
  const double tolerance = 1e-9 * scale;
  for (int r = 0; r < 3; ++r) {
    for (int c = r + 1; c < 3; ++c) {
      // Compares the pairs 1 and 3, 2 and 6, 5 and 7, the same ones that kMirrors ties together in
      // the fields.
      if (std::fabs(m[3 * r + c] - m[3 * c + r]) > tolerance) return false;
    }
  }
  double axes[9];
  double eigenvalues[3];
  EigenSymmetric3x3(m, axes, eigenvalues);
  // A zero eigenvalue is allowed, and so is one that rounding has pushed slightly below zero.
  return *std::min_element(eigenvalues, eigenvalues + 3) >= -tolerance;
}

}  // namespace

// ---- "Définition" ----

CPartDefinePage::CPartDefinePage(CPartDefineSheet& sheet) : CHelpPropertyPage(kTemplate), m_sheet(sheet)
{
  m_strHelpTopic = CPartDefineSheet::kHelpTopicName;
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(Text("Nom:"), this), 0, 0);
  m_nameEdit = new QLineEdit(this);
  // Controls carry their numeric id as object name, so that they can be found with findChild, as
  // SetPart does for the add button.
  m_nameEdit->setObjectName(QString::number(kIdName));
  grid->addWidget(m_nameEdit, 0, 1);
  m_nameCheck = new QCheckBox(Text("Prendre celui du composant"), this);
  m_nameCheck->setObjectName(QString::number(kIdNameFromComponent));
  grid->addWidget(m_nameCheck, 1, 1);
  grid->addWidget(new QLabel(Text("Composant:"), this), 2, 0);
  m_componentEdit = new CColorEdit(this);
  m_componentEdit->setObjectName(QString::number(kIdComponent));
  grid->addWidget(m_componentEdit, 2, 1);
  m_automaticCheck = new QCheckBox(Text("Mise à jour automatique de caractéristiques cinétiques"), this);
  m_automaticCheck->setObjectName(QString::number(kIdAutomatic));
  grid->addWidget(m_automaticCheck, 3, 0, 1, 2);
  grid->setRowStretch(4, 1);
  grid->setColumnMinimumWidth(1, 260);
  // With the box ticked the name follows the component's text. During UpdateData(false) the name
  // is written before the component, so without the m_filling test this handler would replace the
  // name just shown.
  QObject::connect(m_componentEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (m_filling || !m_nameCheck->isChecked()) return;
    m_nameEdit->setText(text);
  });
  // Connected to clicked, not toggled, so that setChecked in UpdateData does not run it. Ticking
  // copies the component's name at once; unticking leaves the text and makes it editable again.
  QObject::connect(m_nameCheck, &QCheckBox::clicked, this, [this] {
    UpdateData(true);
    if (m_nameFromComponent != 0) {
      m_name = m_component;
      UpdateData(false);
    }
    m_nameEdit->setReadOnly(m_nameFromComponent != 0);
  });
}

// With save true the controls go into the members, with false the members go into the controls.
// The name field's read-only state is set again from the check box's value on each fill.
void CPartDefinePage::UpdateData(bool save)
{
  if (save) {
    m_name = m_nameEdit->text().toStdWString();
    m_component = m_componentEdit->text().toStdWString();
    m_automatic = m_automaticCheck->isChecked() ? 1 : 0;
    m_nameFromComponent = m_nameCheck->isChecked() ? 1 : 0;
    return;
  }
  m_filling = true;
  m_nameEdit->setText(QString::fromStdWString(m_name));
  m_componentEdit->setText(QString::fromStdWString(m_component));
  m_automaticCheck->setChecked(m_automatic != 0);
  m_nameCheck->setChecked(m_nameFromComponent != 0);
  m_nameEdit->setReadOnly(m_nameFromComponent != 0);
  m_filling = false;
}

// ---- "Caractéristiques cinétiques" ----

CPartPropertyPage::CPartPropertyPage(CPartDefineSheet& sheet) : CHelpPropertyPage(kTemplate), m_sheet(sheet)
{
  m_strHelpTopic = CPartDefineSheet::kHelpTopicName;
  auto* layout = new QVBoxLayout(this);
  // Creates the field for one kinetic value and files it under that index, which lets UpdateData
  // and SetReadOnlyFields work by plain loops.
  auto edit = [this](int index, QWidget* parent) {
    auto* field = new CDbleEdit(parent);
    field->setObjectName(QString::number(kIds[static_cast<std::size_t>(index)]));
    m_edits[static_cast<std::size_t>(index)] = field;
    return field;
  };
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(Text("Masse (Kg) :"), this));
  top->addWidget(edit(kMass, this));
  m_compute = new QPushButton(Text("Calculer"), this);
  m_compute->setObjectName(QString::number(kIdCompute));
  // Keeps Enter, pressed in a field, from starting the computation as an auto-default button in a
  // dialog would.
  m_compute->setAutoDefault(false);
  top->addWidget(m_compute);
  layout->addLayout(top);
  m_centre = new QGroupBox(Text("Centre de gravité (m)"), this);
  m_centre->setObjectName(QString::number(kIdCentreGroup));
  auto* centre = new QHBoxLayout(m_centre);
  const char* xyz[] = {"X", "Y", "Z"};
  for (int i = 0; i < 3; ++i) {
    centre->addWidget(new QLabel(Text(xyz[i]), m_centre));
    centre->addWidget(edit(kCentre + i, m_centre));
  }
  layout->addWidget(m_centre);
  auto* inertia = new QGroupBox(Text("Matrice d'inertie (kg.m²)"), this);
  auto* matrix = new QGridLayout(inertia);
  const char* names[9] = {"Ix", "Ixy", "Ixz", "Iyx", "Iy", "Iyz", "Izx", "Izy", "Iz"};
  // Labels take the even columns and fields the odd ones: Iyz (i = 5) has its label in row 1,
  // column 4, its field in column 5 and value index 4 + 5 = 9.
  for (int i = 0; i < 9; ++i) {
    matrix->addWidget(new QLabel(Text(names[i]), inertia), i / 3, 2 * (i % 3));
    matrix->addWidget(edit(kInertia + i, inertia), i / 3, 2 * (i % 3) + 1);
  }
  layout->addWidget(inertia);
  auto* frame = new QGroupBox(Text("Repère de base (projeté dans repère général)"), this);
  auto* rows = new QGridLayout(frame);
  const char* frameRows[4] = {"O:", "X:", "Y:", "Z:"};
  // The axes follow the origin directly in the values, so one formula covers the four rows: the Y
  // component of the Z axis is 13 + 3 * 3 + 1 = 23.
  for (int r = 0; r < 4; ++r) {
    rows->addWidget(new QLabel(Text(frameRows[r]), frame), r, 0);
    for (int c = 0; c < 3; ++c) rows->addWidget(edit(kOrigin + 3 * r + c, frame), r, c + 1);
  }
  layout->addWidget(frame);
  // The matrix stays symmetric: the mirrors are read-only copies.
  for (const auto& mirror : kMirrors) {
    CDbleEdit* source = m_edits[static_cast<std::size_t>(mirror[0])];
    CDbleEdit* target = m_edits[static_cast<std::size_t>(mirror[1])];
    target->SetReadOnly(true);
    // textChanged also fires when the program sets the text. Each mirror has a higher index than
    // its source, so a fill writes the mirror's own value last, and an asymmetric matrix is shown
    // as stored until its source field changes.
    QObject::connect(source, &QLineEdit::textChanged, this, [target](const QString& text) { target->SetText(text.toStdWString()); });
  }
  // textEdited comes from the user's typing and not from setText, so filling the fields leaves
  // m_typed alone. UpdatePropertyPage relies on this to tell typed values from shown ones.
  for (CDbleEdit* field : m_edits) QObject::connect(field, &QLineEdit::textEdited, this, [this] { m_typed = true; });
  QObject::connect(m_compute, &QPushButton::clicked, this, [this] {
    // The fields are read first: if the computation then fails, the write-back restores what was
    // typed rather than older values.
    if (!UpdateData(true)) return;
    m_sheet.ComputeMassProperties();
    UpdateData(false);
  });
}

// Gives the label that messages use for a value index: 9 gives "Matrice d'inertie Iyz", 14 gives
// "Repère de base O: Y". An index past the last field gives an empty text.
std::wstring CPartPropertyPage::FieldName(std::size_t index)
{
  static const wchar_t* const inertia[9] = {L"Ix", L"Ixy", L"Ixz", L"Iyx", L"Iy", L"Iyz", L"Izx", L"Izy", L"Iz"};
  static const wchar_t* const xyz[3] = {L"X", L"Y", L"Z"};
  static const wchar_t* const frameRows[4] = {L"O", L"X", L"Y", L"Z"};
  const int i = static_cast<int>(index);
  if (i == kMass) return L"Masse (kg)";
  if (i < kInertia) return std::wstring(L"Centre de gravité ") + xyz[i - kCentre];
  if (i < kOrigin) return std::wstring(L"Matrice d'inertie ") + inertia[i - kInertia];
  if (i < static_cast<int>(kIds.size())) {
    return std::wstring(L"Repère de base ") + frameRows[(i - kOrigin) / 3] + L": " + xyz[(i - kOrigin) % 3];
  }
  return {};
}

bool CPartPropertyPage::UpdateData(bool save)
{
  if (save) {
    // Reads every field even after a failure. An unreadable one keeps its former value in
    // m_values, and the index of the first such field stays in m_unreadable for UnreadableMessage;
    // -1 means that all were read.
    m_unreadable = -1;
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
      const double value = m_edits[i]->GetValue();
      // An empty text reads as no number (not as 0).
      if (m_edits[i]->IsInvalid() || m_edits[i]->text().trimmed().isEmpty()) {
        if (m_unreadable < 0) m_unreadable = static_cast<int>(i);
        continue;
      }
      m_values[i] = value;
    }
    if (m_unreadable < 0) return true;
    m_edits[static_cast<std::size_t>(m_unreadable)]->setFocus();
    return false;
  }
  m_filling = true;
  for (std::size_t i = 0; i < m_edits.size(); ++i) m_edits[i]->SetValue(m_values[i]);
  m_filling = false;
  return true;
}

bool CPartPropertyPage::OnSetActive()
{
  // Brings the values up to date with the component chosen on the other page before this page is
  // shown.
  m_sheet.UpdatePropertyPage();
  return CHelpPropertyPage::OnSetActive();
}

bool CPartPropertyPage::OnKillActive()
{
  // The page cannot be left while a field is unreadable. UpdateData has to run before
  // UnreadableMessage, since it records which field to name.
  if (UpdateData(true)) return true;
  m_sheet.ShowRefusal(m_sheet.UnreadableMessage());
  return false;
}

void CPartPropertyPage::SetReadOnlyFields(bool readOnly)
{
  // Mirrors stay read-only even when the other fields are opened for editing; their text comes
  // from their source fields.
  for (std::size_t i = 0; i < m_edits.size(); ++i) {
    const bool mirror = i == kInertia + 3 || i == kInertia + 6 || i == kInertia + 7;
    m_edits[i]->SetReadOnly(readOnly || mirror);
  }
}

void CPartPropertyPage::SetCentreTitle(const QString& title) { m_centre->setTitle(title); }

// ---- the sheet ----

CPartDefineSheet::CPartDefineSheet(QWidget* parent)
    : CModelessSheet(QString::fromWCharArray(kAddCaption), parent, 0), m_context(&CurrentModelContext())
{
  setObjectName(QStringLiteral("CPartDefineSheet"));
  // The order of the pages matters: the definition page is index 0, the one ShowModeless activates
  // and OnSelectionChanged tests for.
  m_definePage = new CPartDefinePage(*this);
  m_propertyPage = new CPartPropertyPage(*this);
  AddPage(m_definePage, Text("Définition"));
  AddPage(m_propertyPage, Text("Caractéristiques cinétiques"));
}

CPartDefineSheet::~CPartDefineSheet()
{
  // A sheet whose creation failed was not published, and CloseFor has already cleared the pointer,
  // hence the test.
  if (g_sheet == this) g_sheet = nullptr;
}

CPartDefineSheet* CPartDefineSheet::Get() { return g_sheet; }

CPartDefineSheet* CPartDefineSheet::ShowModeless(QWidget* parent)
{
  // An existing sheet is brought forward on its first page instead of opening a second. The caller
  // gets null if the window cannot be created, and has to call SetPart to give the sheet its part.
  if (g_sheet != nullptr) {
    g_sheet->SetActivePage(0);
    g_sheet->raise();
    return g_sheet;
  }
  auto* sheet = new CPartDefineSheet(parent);
  if (!sheet->Create()) {
    delete sheet;
    return nullptr;
  }
  g_sheet = sheet;
  return sheet;
}

void CPartDefineSheet::CloseFor(const ModelContext* context)
{
  // Both pointers are cleared before the delete, so that code run during destruction neither finds
  // the sheet through Get nor uses the context being closed.
  if (g_sheet == nullptr || g_sheet->m_context != context) return;
  CPartDefineSheet* sheet = g_sheet;
  g_sheet = nullptr;
  sheet->m_context = nullptr;
  delete sheet;
}

ICadAssembly* CPartDefineSheet::Assembly() const { return m_context != nullptr ? m_context->assembly : nullptr; }

void CPartDefineSheet::SetPart(CPart* part, bool modify)
{
  // A part given for an add that was never added goes with the next one.
  if (m_owned && m_owned.get() != part) m_owned.reset();
  // The part must not be null. For an add the sheet owns it through m_owned until the mechanism
  // has it; for a modification it remains the mechanism's.
  m_part = part;
  m_modify = modify ? 1 : 0;
  if (!modify) m_owned.reset(part);
  setWindowTitle(QString::fromWCharArray(modify ? kModifyCaption : kAddCaption));
  if (auto* add = findChild<QPushButton*>(QString::number(kIdAdd))) {
    add->setText(modify ? QString::fromWCharArray(kModifyText) : QString::fromWCharArray(kAddText));
  }
  // A modified part's stored values count as current, so they are not replaced by computed ones
  // until a selection clears the flag. A new part starts at 0 and gets its component's values.
  m_current = modify ? 1 : 0;
  m_propertyPage->m_typed = false;
  if (ICadAssembly* assembly = Assembly()) m_unit = assembly->GetLengthUnit();
  wchar_t title[96];
  std::swprintf(title, 96, L"Centre de gravité (%ls)", m_unit.label.c_str());
  m_propertyPage->SetCentreTitle(QString::fromWCharArray(title));
  auto& values = m_propertyPage->m_values;
  values[kMass] = part->GetMass();
  const CTvkPoint3d& centre = part->GetCentreOfGravity();
  const CTvkPoint3d& origin = part->GetFramePoint();
  const double centreValues[3] = {centre.x, centre.y, centre.z};
  const double originValues[3] = {origin.x, origin.y, origin.z};
  for (int i = 0; i < 3; ++i) {
    // Parts keep lengths in metres and the fields show the document's unit: with 0.001 metres per
    // unit, 0.25 appears as 250. Mass, inertia and axes are not converted.
    values[static_cast<std::size_t>(kCentre + i)] = centreValues[i] / m_unit.metresPerUnit;
    values[static_cast<std::size_t>(kOrigin + i)] = originValues[i] / m_unit.metresPerUnit;
  }
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Row by row, the order IsInertiaMatrix expects: element (1, 2) goes to index 4 + 3 + 2 = 9.
      values[static_cast<std::size_t>(kInertia + 3 * r + c)] = part->GetInertia()(r, c);
      values[static_cast<std::size_t>(kAxes + 3 * r + c)] = part->GetFrameMatrix()(r, c);
    }
  }
  CPartDefinePage& define = *m_definePage;
  // Takes the check boxes' present state into the members, as FillPages below writes the members
  // back over them.
  define.UpdateData(true);
  // The check boxes keep the user's choice through a series of adds.
  if (m_firstUse != 0 || modify) {
    define.m_automatic = part->GetAutoMassProperties();
    define.m_nameFromComponent = part->GetNameFromComponent();
  }
  m_firstUse = 0;
  define.m_component = part->GetComponentName();
  // A new part starts without a name; a CAD selection can supply it when the name follows the
  // component.
  define.m_name = modify ? part->GetName() : std::wstring();
  FillPages();
  // The reference for "nothing changed" is read back from the controls, not taken from the part,
  // so digits lost in the fields' text do not later count as a change.
  if (modify && ReadPages()) m_shown = ReadFields();
  // A new part is the sheet's own until the mechanism takes it: only a part modified in
  // place is held.
  HoldObjects({modify ? part : nullptr});
}

CPartDefineSheet::Fields CPartDefineSheet::ReadFields() const
{
  // Takes the pages' members, not the controls, so ReadPages has to come first.
  const CPartDefinePage& define = *m_definePage;
  return {define.m_name, define.m_component, define.m_automatic, define.m_nameFromComponent, m_propertyPage->m_values};
}

void CPartDefineSheet::ForgetObject(CTvkObject* object)
{
  // With m_part null, OnAdd returns at once instead of writing to an object that is gone.
  if (object == m_part) m_part = nullptr;
}

void CPartDefineSheet::FillPages()
{
  m_definePage->UpdateData(false);
  m_propertyPage->UpdateData(false);
}

bool CPartDefineSheet::ReadPages()
{
  m_definePage->UpdateData(true);
  // The definition page holds texts and switches and cannot fail, so the result is that of the
  // kinetic fields.
  return m_propertyPage->UpdateData(true);
}

void CPartDefineSheet::OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>&)
{
  if (code == kCmdCadSelection && !HeldObjectGone()) OnSelectionChanged();
}

bool CPartDefineSheet::OnCommand(int id)
{
  if (m_context == nullptr) return CModelessSheet::OnCommand(id);
  // The scope lasts until the base class has handled the command, so the handlers it calls run
  // under the sheet's own context.
  ModelContextScope scope(*m_context);
  return CModelessSheet::OnCommand(id);
}

void CPartDefineSheet::OnSelectionChanged()
{
  if (GetActiveIndex() != 0) return;
  CCadContext* cad = CurrentCadContext();
  CAssemblyDocData* data = cad != nullptr ? cad->GetAssemblyDocData() : nullptr;
  if (data == nullptr) return;
  // Reads what was typed before FillPages rewrites both pages, or the selection would undo edits
  // not yet taken into the members.
  ReadPages();
  std::wstring component;
  if (data->GetSelectedComponent(component) && !component.empty()) {
    m_definePage->m_component = component;
    if (m_definePage->m_nameFromComponent != 0) m_definePage->m_name = component;
  }
  FillPages();
  // The kinetic values may now belong to another component, so the next ComputeMassProperties has
  // to fetch them again.
  m_current = 0;
}

bool CPartDefineSheet::IsComponentInDocument() const
{
  ICadAssembly* assembly = Assembly();
  return assembly != nullptr && !m_definePage->m_component.empty() && assembly->HasComponent(m_definePage->m_component);
}

void CPartDefineSheet::UpdatePropertyPage()
{
  // Has to come first: IsComponentInDocument and the automatic switch are read from the members
  // this fills.
  m_definePage->UpdateData(true);
  const bool found = IsComponentInDocument();
  const bool automatic = m_definePage->m_automatic != 0;
  m_propertyPage->ComputeButton()->setEnabled(found && !automatic);
  // Without the automatic update the fields show the component's values until the user
  // types his own, so that unticking the update keeps the values the CAD model gives.
  if (found && (automatic || !m_propertyPage->m_typed)) ComputeMassProperties();
  m_propertyPage->SetReadOnlyFields(automatic);
  m_propertyPage->UpdateData(false);
}

bool CPartDefineSheet::ComputeMassProperties()
{
  // Values already fetched, or stored in a part being modified, are left as they are, and that
  // counts as success.
  if (m_current != 0) return true;
  ICadAssembly* assembly = Assembly();
  if (assembly == nullptr) return false;
  MassRecord record{};
  // Asked as the automatic update does, so that "Calculer" shows computed values even with
  // the update off (the record would otherwise hold values nobody set).
  if (assembly->GetMassProperties(m_definePage->m_component, 1, 0.0, record) == 0) return false;
  // The unit is asked again because it may have changed since SetPart; the title, the conversions
  // here and the factor in OnAdd all depend on it.
  m_unit = assembly->GetLengthUnit();
  wchar_t title[96];
  std::swprintf(title, 96, L"Centre de gravité (%ls)", m_unit.label.c_str());
  m_propertyPage->SetCentreTitle(QString::fromWCharArray(title));
  auto& values = m_propertyPage->m_values;
  values[kMass] = record[5];
  for (int i = 0; i < 3; ++i) {
    values[static_cast<std::size_t>(kCentre + i)] = record[static_cast<std::size_t>(i)] / m_unit.metresPerUnit;
    // The base frame's origin is placed at the centre of gravity.
    values[static_cast<std::size_t>(kOrigin + i)] = values[static_cast<std::size_t>(kCentre + i)];
  }
  // Record positions of the matrix, row by row: 6 to 8 hold the diagonal, 9 to 11 Ixy, Ixz and
  // Iyz. Each product is used twice (Iyz and Izy both take 11), so the result is symmetric.
  const int inertia[9] = {6, 9, 10, 9, 7, 11, 10, 11, 8};
  for (int i = 0; i < 9; ++i) {
    values[static_cast<std::size_t>(kInertia + i)] = record[static_cast<std::size_t>(inertia[i])];
    values[static_cast<std::size_t>(kAxes + i)] = record[static_cast<std::size_t>(21 + i)];
  }
  m_current = 1;
  return true;
}

bool CPartDefineSheet::OrthonormaliseFrame()
{
  auto& values = m_propertyPage->m_values;
  CTvkMatrix3x3 frame;
  frame.SetValue(&values[kAxes]);
  // Axes that cannot form a frame are left in the values as typed; corrected ones are written back
  // only on success.
  if (!frame.SetToCoordSystem()) return false;
  frame.GetValue(&values[kAxes]);
  return true;
}

std::wstring CPartDefineSheet::UnreadableMessage() const
{
  const int field = m_propertyPage->m_unreadable;
  return field < 0 ? std::wstring() : KineticFieldMessage(kNotANumberText, static_cast<std::size_t>(field));
}

std::wstring CPartDefineSheet::CheckKineticValues() const
{
  const auto& values = m_propertyPage->m_values;
  // Finiteness comes first, since a NaN compares false and would slip through the mass test and
  // the tolerance below. An empty result means the values are accepted.
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values[i])) return KineticFieldMessage(kNotFiniteText, i);
  }
  if (values[kMass] < 0) return kNegativeMassText;
  if (!IsInertiaMatrix(&values[kInertia])) return kInertiaText;
  return {};
}

void CPartDefineSheet::ShowRefusal(const std::wstring& text) const
{
  const ModelContext& context = m_context != nullptr ? *m_context : CurrentModelContext();
  context.ShowMessage(text, tvk::ui::MessageIcon::Error);
}

void CPartDefineSheet::OnAdd()
{
  // The part is null after ForgetObject, and between a repeated add and the next SetPart, so a
  // further press then does nothing.
  if (m_part == nullptr || m_context == nullptr) return;
  if (!ReadPages()) {
    ShowRefusal(UnreadableMessage());
    return;
  }
  // "Modifier" with every field as it was shown: nothing to write, the assembly unmodified.
  if (m_modify != 0 && ReadFields() == m_shown) {
    CModelessSheet::OnAdd();
    return;
  }
  CMechanism* mechanism = m_context->mechanism;
  if (mechanism == nullptr) return;
  const CPartDefinePage& define = *m_definePage;
  // Values about to be replaced by the component's are checked once computed.
  const bool compute = define.m_automatic != 0 && m_current == 0;
  // Returns the first refusal, or an empty text. When the component's values are about to be
  // computed, the old ones are not checked at the start, as they could refuse an add for numbers
  // that will be replaced.
  auto firstRefusal = [&]() -> std::wstring {
    if (!compute) {
      std::wstring values = CheckKineticValues();
      if (!values.empty()) return values;
    }
    if (mechanism->GetParts().IsNameUsedElsewhere(define.m_name, m_part)) return kNameUsedText;
    if (mechanism->GetParts().IsComponentUsedElsewhere(define.m_component, m_part)) return kComponentUsedText;
    if (!IsComponentInDocument()) return kComponentMissingText;
    if (!OrthonormaliseFrame()) return kFrameText;
    if (!compute) return {};
    ComputeMassProperties();
    return CheckKineticValues();
  };
  const std::wstring refusal = firstRefusal();
  // The corrected axes (or the computed values) show in the fields.
  m_propertyPage->UpdateData(false);
  // The part has not been touched up to here, so a refusal leaves it as it was and the sheet open
  // for correction.
  if (!refusal.empty()) {
    ShowRefusal(refusal);
    return;
  }
  const auto& values = m_propertyPage->m_values;
  // Taken after the checks because computing may have renewed m_unit. It reverses the division
  // done on loading: 250 at 0.001 metres per unit gives 0.25.
  const double factor = m_unit.metresPerUnit;
  auto point = [&](int first) {
    return CTvkPoint3d(values[static_cast<std::size_t>(first)] * factor, values[static_cast<std::size_t>(first + 1)] * factor,
                       values[static_cast<std::size_t>(first + 2)] * factor);
  };
  auto matrix = [&](int first) {
    CTvkMatrix3x3 m;
    m.SetValue(&values[static_cast<std::size_t>(first)]);
    return m;
  };
  m_part->SetName(define.m_name);
  m_part->SetComponentName(define.m_component);
  m_part->SetMass(values[kMass]);
  m_part->SetCentreOfGravity(point(kCentre));
  m_part->SetInertia(matrix(kInertia));
  m_part->SetFramePoint(point(kOrigin));
  m_part->SetFrameMatrix(matrix(kAxes));
  m_part->SetAutoMassProperties(define.m_automatic);
  m_part->SetNameFromComponent(define.m_nameFromComponent);
  // IsComponentInDocument has just confirmed that the component is there.
  m_part->SetComponentPresent(1);
  ITreeNotifier* tree = m_context->notifier;
  if (tree == nullptr) return;  // no tree window: the sheet stays open
  if (m_modify != 0) {
    m_part->OnModified();
    CModelessSheet::OnAdd();
    return;
  }
  CPart* added = m_part;
  m_part->Refresh();
  // The tree took the part into the mechanism's parts.
  for (int i = 0; i < mechanism->GetParts().GetCount(); ++i) {
    // Ownership is given up only when the part is found in the mechanism's list; otherwise m_owned
    // still frees it.
    if (mechanism->GetParts().GetAt(i) == added) (void)m_owned.release();
  }
  // For a series of adds the sheet stays open without a part and posts the command for a new one.
  // The reset frees a part that was not taken and does nothing after a release.
  if (COptions::GetRepeatAdd() != 0) {
    m_part = nullptr;
    m_owned.reset();
    m_current = 0;
    tree->PostParam(kCmdNewPart, 0);
    return;
  }
  CModelessSheet::OnAdd();
}

void CPartDefineSheet::OnCancel()
{
  // A part that was never added goes with the sheet.
  if (m_modify == 0) {
    // A modification needs no undoing here, as the part is written only in OnAdd once the checks
    // have passed.
    m_owned.reset();
    m_part = nullptr;
  }
  CModelessSheet::OnCancel();
}

void CPartDefineSheet::OnHelp() { CUtility::OnHelp(kHelpTopicName); }

}  // namespace torvik_10102006
