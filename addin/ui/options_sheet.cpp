// The options sheet and its three pages over the global option record.
#include "addin/ui/options_sheet.h"

#include "addin/model/mechanism.h"
#include "addin/ui/field_messages.h"
#include "addin/ui/modal_runner.h"
#include "numeric_controls/double_edit.h"
#include "numeric_controls/field_check.h"
#include "numeric_controls/inplace_edit.h"
#include "numeric_controls/num_edit.h"
#include "shared/controls/buttonst.h"
#include "shared/utility/utility.h"

#include <QButtonGroup>
#include <QEvent>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QKeyEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <string>
#include <tuple>

namespace torvik_10102006 {

const wchar_t* const COptionsSheet::kCaption = L"Options de Torvik";

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Gives the widget its numeric control id as object name, in decimal, and returns it with its own
// type so that it can be created and stored in one expression.
template <typename T>
T* Named(T* widget, int id)
{
  widget->setObjectName(QString::number(id));
  return widget;
}

// The width an edit needs to show a text whole: the text, what a line edit keeps free each side
// of it (2 pixels, Qt's value) and the style's frame.
int EditWidthFor(const QLineEdit& edit, const QString& text)
{
  constexpr int kSideMargin = 2;
  QStyleOptionFrame option;
  option.initFrom(&edit);
  // A frameless edit counts no frame width, otherwise the result would be too wide for it.
  option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
  const QMargins margins = edit.textMargins();
  const QSize textSize(edit.fontMetrics().horizontalAdvance(text) + 2 * kSideMargin + margins.left() + margins.right(),
                        edit.fontMetrics().height());
  return edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, textSize, &edit).width();
}

// The bounds of the four numbers of "Liaisons" (the pitch in the document's unit).
constexpr double kMaxAngle = 89.99999999;
// The worm angle and the pitch start just above zero, so zero is refused for them but accepted for
// the two other angles. The pitch is checked as typed, before conversion: with a unit of 0.001 m,
// the lower bound 1e-8 stands for 1e-11 m.
constexpr kinomat::FieldRange kPressureRange{0.0, 90.0}, kHelixRange{0.0, kMaxAngle}, kWormRange{1e-8, kMaxAngle},
    kPitchRange{1e-8, 1e8};

// The colours of "Symboles": control, text, field.
struct ColourRow {
  int id;
  const char* text;
  // A pointer to member lets one table serve to build the pickers, load the record and write it
  // back, so a colour cannot be loaded from one field and stored into another.
  std::uint32_t COptionsData::*field;
};
// The index of a row is shared by m_pickers and m_colours and sets the place in the grid, at row i
// / 2 and column i % 2: index 8, "Axes centraux", lands in row 4, column 0. Adding a colour means
// changing the size here, the two arrays and the loops that count to 11.
constexpr ColourRow kColourRows[11] = {
    {1032, "Repère", &COptionsData::frameColour},
    {1218, "Pièces", &COptionsData::partColour},
    {1164, "Liaisons", &COptionsData::linkColour},
    {1165, "Efforts", &COptionsData::loadColour},
    {1030, "Trajectoires", &COptionsData::trajectoryColour},
    {1015, "Champs", &COptionsData::fieldColour},
    {1183, "Résultante", &COptionsData::resultantColour},
    {1184, "Moment", &COptionsData::momentColour},
    {1185, "Axes centraux", &COptionsData::centralAxisColour},
    {1031, "Chaînes", &COptionsData::chainColour},
    {1033, "Temporaires", &COptionsData::temporaryColour},
};

// The bounds of the thinning of results: a count of positions, an increment.
constexpr int kLargestLimit = 1000000;
constexpr int kLargestIncrement = 100;

// The switches of "Divers": control, text, field.
struct SwitchRow {
  int id;
  const char* text;
  std::int32_t COptionsData::*field;
};
// The order must match the group titles in the constructor of COptionsMiscPage, which pairs them
// by index. The position also decides whether a click marks the sheet: the first four do.
constexpr SwitchRow kSwitchRows[6] = {
    {1403, "Cacher les autres pièces ", &COptionsData::isolatedPartAlone},
    {1404, "Basée sur le temps", &COptionsData::simulationVsTime},
    {1405, "Afficher les info-bulles", &COptionsData::showComments},
    {1406, "Défragmenter les fichiers", &COptionsData::defragBeforeArchive},
    {1407, "Prise en compte des composants non visibles", &COptionsData::convertHiddenParts},
    {1597, "Automatique si géométrie modifiée", &COptionsData::regenOnPositionChange},
};
constexpr std::int32_t COptionsData::*kLimitFields[3] = {&COptionsData::positionLimit1, &COptionsData::positionLimit2,
                                                          &COptionsData::positionLimit3};
constexpr std::int32_t COptionsData::*kIncrementFields[3] = {
    &COptionsData::resultIncrement1, &COptionsData::resultIncrement2, &COptionsData::resultIncrement3};

// Halves go away from zero, since the cast cuts the fraction: 2.5 becomes 3 and -2.5 becomes -3.
// It turns a spin's floating-point position into a stored whole number.
int Round(double value) { return static_cast<int>(value >= 0 ? value + 0.5 : value - 0.5); }

}  // namespace

// ---- "Liaisons" ----

COptionsLinkPage::COptionsLinkPage(COptionsSheet& sheet, const LengthUnit& unit) : m_sheet(sheet), m_unit(unit)
{
  setObjectName(QString::number(kTemplate));
  auto* layout = new QVBoxLayout(this);
  auto* gears = new QGroupBox(Text("Engrenages"), this);
  auto* grid = new QGridLayout(gears);
  // Adds a label and its edit on one grid row. The row number matters beyond the layout, because
  // the pitch label is fetched back from its cell further down.
  auto edit = [&](int id, const char* text, int row) {
    grid->addWidget(new QLabel(Text(text), gears), row, 0);
    auto* field = Named(new CDoubleEdit(gears), id);
    grid->addWidget(field, row, 1);
    QObject::connect(field, &QLineEdit::textChanged, this, [this] {
      // Text written by the program also emits textChanged. The two flags keep setting up and
      // refilling from enabling Apply, so that only a user's change does.
      if (!m_filling && m_initialised) m_sheet.SetModified(true);
    });
    return field;
  };
  m_pressureEdit = edit(1212, "Angle de pression (deg) :", 0);
  m_helixEdit = edit(1213, "Angle d'helice (deg) :", 1);
  m_helixRight = Named(new QRadioButton(Text("Droite"), gears), 1214);
  m_helixLeft = Named(new QRadioButton(Text("Gauche"), gears), 1215);
  grid->addWidget(m_helixRight, 1, 2);
  grid->addWidget(m_helixLeft, 1, 3);
  m_wormEdit = edit(1217, "Ang. d'helice de vis (deg) :", 2);
  m_pitchEdit = edit(1216, "Pas (m):", 3);
  // The bounds of the four numbers (the pitch in the document's unit).
  kinomat::SetField(m_pressureEdit, L"Angle de pression", kPressureRange);
  kinomat::SetField(m_helixEdit, L"Angle d'hélice", kHelixRange);
  kinomat::SetField(m_wormEdit, L"Angle d'hélice de vis", kWormRange);
  kinomat::SetField(m_pitchEdit, L"Pas", kPitchRange);
  // The helper returns the edit alone, so the label is looked up in the cell where it was put: row
  // 3, column 0. Moving "Pas" to another row requires the same change here, or the cast is made on
  // another widget.
  m_pitchLabel = Named(static_cast<QLabel*>(grid->itemAtPosition(3, 0)->widget()), 1059);
  m_threadRight = Named(new QRadioButton(Text("Droite"), gears), 1061);
  m_threadLeft = Named(new QRadioButton(Text("Gauche"), gears), 1062);
  grid->addWidget(m_threadRight, 3, 2);
  grid->addWidget(m_threadLeft, 3, 3);
  // The four radio buttons have the same parent, and Qt would treat them as one exclusive set. Two
  // groups let a helix hand and a thread hand be chosen independently.
  auto* helixGroup = new QButtonGroup(this);
  helixGroup->addButton(m_helixRight);
  helixGroup->addButton(m_helixLeft);
  auto* threadGroup = new QButtonGroup(this);
  threadGroup->addButton(m_threadRight);
  threadGroup->addButton(m_threadLeft);
  for (QRadioButton* radio : {m_helixRight, m_helixLeft, m_threadRight, m_threadLeft}) {
    // The clicked signal comes from the user and not from setChecked, so filling the page does not
    // run this handler.
    QObject::connect(radio, &QRadioButton::clicked, this, [this] { OnHandClicked(); });
  }
  layout->addWidget(gears);
  auto* construction = new QGroupBox(Text("Construction automatique"), this);
  auto* checks = new QVBoxLayout(construction);
  auto check = [&](int id, const char* text) {
    auto* box = Named(new QCheckBox(Text(text), construction), id);
    checks->addWidget(box);
    QObject::connect(box, &QCheckBox::clicked, this, [this] {
      if (m_initialised) m_sheet.SetModified(true);
    });
    return box;
  };
  m_pivots = check(1208, "Détecter pivots");
  m_sliders = check(1209, "Détecter glissières");
  m_gears = check(1210, "Créer engrenages");
  m_wire = check(1406, "Afficher un visuel filaire pour les liens souples");
  layout->addWidget(construction);
  layout->addStretch(1);
}

// Reads the global record into the members, writes the units, then shows the values. The unit
// label of the document goes both into the pitch's caption, such as "Pas (mm):", and into its
// edit.
void COptionsLinkPage::Initialise()
{
  LoadFromOptions(COptions::GetData());
  for (CDoubleEdit* angle : {m_pressureEdit, m_helixEdit, m_wormEdit}) angle->SetUnit(L"degrés");
  wchar_t label[64];
  std::swprintf(label, 64, L"Pas (%ls):", m_unit.label.c_str());
  m_pitchLabel->setText(QString::fromWCharArray(label));
  m_pitchEdit->SetUnit(m_unit.label);
  m_initialised = true;
  UpdateData(false);
}

// Fills the members alone; UpdateData(false) must follow for the controls to show them.
void COptionsLinkPage::LoadFromOptions(const COptionsData& options)
{
  m_createGears = options.createGears;
  m_detectSliders = options.detectSliders;
  m_detectPivots = options.detectPivots;
  m_flexibleWire = options.showFlexibleWire;
  m_pressureAngle = options.pressureAngle;
  m_helixAngle = options.helixAngle;
  m_wormHelixAngle = options.wormHelixAngle;
  // The record holds metres and the page the document's unit. With 0.001 metres per unit, a stored
  // 0.002 is shown as 2, and ApplyToOptions multiplies it back to 0.002.
  m_pitch = options.threadPitch / m_unit.metresPerUnit;
  m_rightHelix = options.rightHandHelix;
  m_rightThread = options.rightHandThread;
}

void COptionsLinkPage::ApplyToOptions(COptionsData& options) const
{
  // A page that was not initialised holds no values read from the record, so writing them would
  // overwrite good options.
  if (!m_initialised) return;
  options.createGears = m_createGears;
  options.detectSliders = m_detectSliders;
  options.detectPivots = m_detectPivots;
  options.showFlexibleWire = m_flexibleWire;
  options.pressureAngle = m_pressureAngle;
  options.helixAngle = m_helixAngle;
  options.wormHelixAngle = m_wormHelixAngle;
  options.threadPitch = m_pitch * m_unit.metresPerUnit;
  options.rightHandHelix = m_rightHelix;
  options.rightHandThread = m_rightThread;
}

// With save, takes the controls into the members and returns false at the first number refused;
// without it, shows the members and returns true. The global record is not touched in either
// direction: ApplyToOptions does that.
bool COptionsLinkPage::UpdateData(bool save)
{
  if (save) {
    // Cleared first and set again once everything has passed, so that an early return leaves a
    // failed validation for OnApplyNow to see.
    m_validated = false;
    m_createGears = m_gears->isChecked() ? 1 : 0;
    m_detectSliders = m_sliders->isChecked() ? 1 : 0;
    m_detectPivots = m_pivots->isChecked() ? 1 : 0;
    m_flexibleWire = m_wire->isChecked() ? 1 : 0;
    // Each number through its edit's exchange, between its bounds: out of them the edit's
    // own message; a number that is none is named.
    CDataExchange exchange{this, true, false};
    for (const auto& [edit, id, range] : {std::tuple{m_pressureEdit, 1212, kPressureRange},
                                          std::tuple{m_helixEdit, 1213, kHelixRange},
                                          std::tuple{m_pitchEdit, 1216, kPitchRange},
                                          std::tuple{m_wormEdit, 1217, kWormRange}}) {
      if (!kinomat::ExchangeNumber(&exchange, id, *edit, range.minimum, range.maximum)) return false;
    }
    // The numbers are copied after all four have passed, so a refused one leaves the four previous
    // values together. The check boxes above have been taken by then.
    m_pressureAngle = *m_pressureEdit;
    m_helixAngle = *m_helixEdit;
    m_pitch = *m_pitchEdit;
    m_wormHelixAngle = *m_wormEdit;
    m_rightHelix = m_helixRight->isChecked() ? 1 : 0;
    m_rightThread = m_threadRight->isChecked() ? 1 : 0;
    m_validated = true;
    return true;
  }
  // Raised while the edits are written, so that their textChanged signals do not mark the sheet as
  // modified.
  m_filling = true;
  m_gears->setChecked(m_createGears != 0);
  m_sliders->setChecked(m_detectSliders != 0);
  m_pivots->setChecked(m_detectPivots != 0);
  m_wire->setChecked(m_flexibleWire != 0);
  *m_pressureEdit = m_pressureAngle;
  *m_helixEdit = m_helixAngle;
  *m_pitchEdit = m_pitch;
  *m_wormEdit = m_wormHelixAngle;
  (m_rightHelix ? m_helixRight : m_helixLeft)->setChecked(true);
  (m_rightThread ? m_threadRight : m_threadLeft)->setChecked(true);
  m_filling = false;
  return true;
}

void COptionsLinkPage::OnHandClicked()
{
  const int helix = m_helixRight->isChecked() ? 1 : 0;
  const int thread = m_threadRight->isChecked() ? 1 : 0;
  // Compared with the last values taken, so a click on the hand already chosen does not enable
  // Apply. Going back to the first choice does not disable it again.
  if (helix != m_rightHelix || thread != m_rightThread) m_sheet.SetModified(true);
}

// ---- "Symboles" ----

COptionsSymbolPage::COptionsSymbolPage(COptionsSheet& sheet, CMechanism* mechanism)
    : m_sheet(sheet), m_mechanism(mechanism)
{
  setObjectName(QString::number(kTemplate));
  auto* layout = new QVBoxLayout(this);
  auto* colours = new QGroupBox(Text("Couleurs"), this);
  auto* grid = new QGridLayout(colours);
  for (std::size_t i = 0; i < 11; ++i) {
    auto* picker = Named(new CColourPickerXP(colours), kColourRows[i].id);
    picker->setText(Text(kColourRows[i].text));
    grid->addWidget(picker, static_cast<int>(i / 2), static_cast<int>(i % 2));
    m_pickers[i] = picker;
    // For these two ids, pressing the button does not mark the sheet; choosing a colour does,
    // through the colourChosen connection below, which all pickers have.
    if (kColourRows[i].id != 1031 && kColourRows[i].id != 1185) {
      QObject::connect(picker, &QPushButton::clicked, this, [this] {
        if (m_initialised) m_sheet.SetModified(true);
      });
    }
    QObject::connect(picker, &CColourPickerXP::colourChosen, this, [this] {
      if (!m_initialised) return;
      m_sheet.SetModified(true);
      if (m_mechanism != nullptr) m_mechanism->RefreshAll();
    });
  }
  layout->addWidget(colours);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(Text("Taille des symboles"), this));
  m_sizeEdit = Named(new CNumEdit(this), kIdSize);
  m_sizeSpin = Named(new CNumSpinCtrl(this), kIdSpin);
  kinomat::SetField(m_sizeEdit, L"Taille des symboles", {0.0, 100.0});
  row->addWidget(m_sizeEdit);
  row->addWidget(m_sizeSpin);
  row->addWidget(new QLabel(Text("%"), this));
  row->addStretch(1);
  layout->addLayout(row);
  layout->addStretch(1);
  QObject::connect(m_sizeEdit, &QLineEdit::textChanged, this, [this] { OnSizeChanged(); });
}

// Runs on the first visit to the tab. The record is loaded first because the spin's position and
// the pickers are set from the members.
void COptionsSymbolPage::Initialise()
{
  LoadFromOptions(COptions::GetData());
  for (CColourPickerXP* picker : m_pickers) {
    picker->SetDefaultText(L"");
    picker->SetCustomText(L"Plus de couleurs...");
    picker->SetStyle(1);
  }
  // Attaching the edit and setting the position can change the edit's text. The flag keeps
  // OnSizeChanged from taking that as a size typed by the user.
  m_filling = true;
  m_sizeSpin->SetBuddy(m_sizeEdit);
  m_sizeSpin->SetRange(0, 100);
  m_sizeSpin->SetDelta(0.1);
  m_sizeSpin->SetPos(m_size);
  m_filling = false;
  m_ready = true;
  m_initialised = true;
  UpdateData(false);
}

void COptionsSymbolPage::LoadFromOptions(const COptionsData& options)
{
  for (std::size_t i = 0; i < 11; ++i) m_colours[i] = options.*(kColourRows[i].field);
  m_size = options.symbolSize;
}

void COptionsSymbolPage::ApplyToOptions(COptionsData& options) const
{
  // Before its first visit the page has not put the record's colours into its pickers, and copying
  // them would replace the stored colours with whatever the pickers start with.
  if (!m_initialised) return;
  // The colours are read straight from the pickers, so a choice is applied even if
  // UpdateData(true) has not run since. The size comes from the member that OnSizeChanged keeps
  // current.
  for (std::size_t i = 0; i < 11; ++i) options.*(kColourRows[i].field) = m_pickers[i]->GetColor();
  options.symbolSize = m_size;
  // The redraw comes after the last field is written, so the mechanism is not drawn with a mix of
  // old and new options.
  if (m_mechanism != nullptr) m_mechanism->RefreshAll();
}

void COptionsSymbolPage::UpdateData(bool save)
{
  if (save) {
    // The size is missing here on purpose: OnSizeChanged takes it on each valid change, and an
    // invalid text is left to the field check in ValidateActivePage.
    for (std::size_t i = 0; i < 11; ++i) m_colours[i] = m_pickers[i]->GetColor();
    return;
  }
  m_filling = true;
  for (std::size_t i = 0; i < 11; ++i) m_pickers[i]->SetColor(m_colours[i]);
  m_sizeSpin->SetPos(m_size);
  m_filling = false;
}

void COptionsSymbolPage::OnSizeChanged()
{
  // A text that is not yet a valid number is ignored, so m_size and the preview stay at the last
  // valid size while the user is typing.
  if (m_filling || !m_initialised || m_sizeEdit->Classify(m_sizeEdit->text().toStdWString()) != CNumEdit::kValid) return;
  m_sheet.SetModified(true);
  // The preview acts on the mechanism and not on the option record; COptionsSheet::DoModal sets
  // the recorded size again when the sheet is cancelled.
  m_size = m_sizeSpin->GetPos();
  // The size is previewed at once on the mechanism.
  if (m_mechanism != nullptr) m_mechanism->SetSymbolSize(m_size);
}

// ---- "Divers" ----

COptionsMiscPage::COptionsMiscPage(COptionsSheet& sheet) : m_sheet(sheet)
{
  setObjectName(QString::number(kTemplate));
  auto* layout = new QVBoxLayout(this);
  // Titles paired by index with kSwitchRows, one group box for each switch.
  const char* groups[] = {"Isolation de pièce", "Simulation", "Arbre", "Archivage", "Conversion", "Régénération"};
  for (std::size_t i = 0; i < 6; ++i) {
    auto* group = new QGroupBox(Text(groups[i]), this);
    auto* inside = new QVBoxLayout(group);
    m_checks[i] = Named(new QCheckBox(Text(kSwitchRows[i].text), group), kSwitchRows[i].id);
    inside->addWidget(m_checks[i]);
    layout->addWidget(group);
    // 1407 and 1597 leave the sheet unmarked; they are still taken on Apply and OK.
    if (i < 4) {
      QObject::connect(m_checks[i], &QCheckBox::clicked, this, [this] {
        if (m_initialised) m_sheet.SetModified(true);
      });
    }
  }
  auto* thinning = new QGroupBox(Text("Affichage des résultats"), this);
  auto* grid = new QGridLayout(thinning);
  m_thinning = Named(new QCheckBox(thinning), kIdEnableThinning);
  m_limitLabel = Named(new QLabel(Text("Si le nombre de positions est supérieur à"), thinning), 1454);
  m_incrementLabel = Named(new QLabel(Text("N'afficher qu'une position sur"), thinning), 1229);
  grid->addWidget(m_thinning, 0, 0);
  grid->addWidget(m_limitLabel, 0, 1);
  grid->addWidget(m_incrementLabel, 1, 1);
  // Indexes 0 to 2 are the limits and 3 to 5 the increments, each pair sharing a column. For i = 4
  // the edit is 1445, the spin 1452, and the cell lies in row 1, column 3: the second increment,
  // under the second limit. The other methods of the page use the same numbering.
  for (int i = 0; i < 6; ++i) {
    m_edits[i] = Named(new CNumEdit(thinning), 1441 + i);
    m_spins[i] = Named(new CNumSpinCtrl(thinning), 1448 + i);
    // A limit of positions, then the increment shown above it, for each of the three columns.
    const int largest = i < 3 ? kLargestLimit : kLargestIncrement;
    kinomat::SetField(m_edits[i],
                      (i < 3 ? L"Si le nombre de positions est supérieur à (" : L"N'afficher qu'une position sur (") +
                          std::to_wstring(i % 3 + 1) + L")",
                      {1.0, static_cast<double>(largest), false, true});
    // The largest number allowed shows whole.
    m_edits[i]->setMinimumWidth(EditWidthFor(*m_edits[i], QString::number(largest)));
    auto* cell = new QHBoxLayout;
    cell->addWidget(m_edits[i]);
    cell->addWidget(m_spins[i]);
    grid->addLayout(cell, i / 3, 2 + i % 3);
    // A number is taken once typed whole (the field left, or Return; OK and Apply take what
    // is still being typed): checked digit by digit, "600" typed under a second limit of 500
    // would stop at "60" and be stored so. A step of the arrows gives a whole number: taken
    // at once, it is checked and marks the page modified.
    const auto take = [this, i] {
      // Positions set by the program are not a user's entry; taking them would check the limits
      // while they are being filled in and mark the sheet.
      if (m_filling || !m_initialised) return;
      if (i < 3) {
        OnLimitChanged(i);
      } else {
        OnIncrementChanged();
      }
    };
    QObject::connect(m_edits[i], &QLineEdit::editingFinished, this, take);
    QObject::connect(m_spins[i], &CNumSpinCtrl::StepTaken, this, take);
  }
  QObject::connect(m_thinning, &QCheckBox::clicked, this, [this] {
    // The box is read first because EnableThinning works from the member, not from the control.
    // The refill at the end shows the limits and increments last accepted.
    UpdateData(true);
    EnableThinning();
    UpdateData(false);
  });
  layout->addWidget(thinning);
  layout->addStretch(1);
}

void COptionsMiscPage::Initialise()
{
  LoadFromOptions(COptions::GetData());
  // Covers the whole loop, since attaching an edit, setting a range and setting a position may
  // each change what the spins show before all six are ready.
  m_filling = true;
  for (int i = 0; i < 6; ++i) {
    m_spins[i]->SetBuddy(m_edits[i]);
    m_spins[i]->SetRange(1, i < 3 ? kLargestLimit : kLargestIncrement);
    m_spins[i]->SetDelta(1);
    m_spins[i]->SetPos(i < 3 ? m_limits[i] : m_increments[i - 3]);
  }
  m_filling = false;
  m_initialised = true;
  EnableThinning();
  UpdateData(false);
}

// Enables or greys the six edits, their spins and the two labels together from m_enableThinning,
// so that member must be current before the call.
void COptionsMiscPage::EnableThinning()
{
  for (int i = 0; i < 6; ++i) {
    m_spins[i]->setEnabled(m_enableThinning != 0);
    m_edits[i]->setEnabled(m_enableThinning != 0);
  }
  m_limitLabel->setEnabled(m_enableThinning != 0);
  m_incrementLabel->setEnabled(m_enableThinning != 0);
}

void COptionsMiscPage::LoadFromOptions(const COptionsData& options)
{
  for (std::size_t i = 0; i < 6; ++i) m_switches[i] = options.*(kSwitchRows[i].field);
  for (std::size_t i = 0; i < 3; ++i) {
    m_limits[i] = options.*(kLimitFields[i]);
    m_increments[i] = options.*(kIncrementFields[i]);
  }
}

void COptionsMiscPage::ApplyToOptions(COptionsData& options) const
{
  if (!m_initialised) return;
  // Written from the members and not from the boxes, so UpdateData(true) has to come first.
  // ValidateActivePage does it when the tab is left, on Apply and on OK.
  for (std::size_t i = 0; i < 6; ++i) options.*(kSwitchRows[i].field) = m_switches[i];
  for (std::size_t i = 0; i < 3; ++i) {
    options.*(kLimitFields[i]) = m_limits[i];
    options.*(kIncrementFields[i]) = m_increments[i];
  }
}

void COptionsMiscPage::UpdateData(bool save)
{
  // Saving takes the check boxes alone. The six numbers pass through OnLimitChanged and
  // OnIncrementChanged, where the order of the limits is checked; reading them here would go round
  // that check.
  if (save) {
    for (std::size_t i = 0; i < 6; ++i) m_switches[i] = m_checks[i]->isChecked() ? 1 : 0;
    m_enableThinning = m_thinning->isChecked() ? 1 : 0;
    return;
  }
  m_filling = true;
  for (std::size_t i = 0; i < 6; ++i) m_checks[i]->setChecked(m_switches[i] != 0);
  m_thinning->setChecked(m_enableThinning != 0);
  for (int i = 0; i < 3; ++i) {
    m_spins[i]->SetPos(m_limits[i]);
    m_spins[3 + i]->SetPos(m_increments[i]);
  }
  m_filling = false;
}

void COptionsMiscPage::OnLimitChanged(int index)
{
  // With limits 100, 500 and 1000, typing 600 in the first is refused and 100 comes back, because
  // 600 is not below 500; typing 400 is accepted. An equal value is refused too. To raise all
  // three past the present ones, start with the third.
  const int typed = Round(m_spins[index]->GetPos());
  // The three limits stay strictly increasing; a limit out of order goes back.
  const bool accepted = (index == 0 && typed < m_limits[1]) ||
                        (index == 1 && m_limits[0] < typed && typed < m_limits[2]) || (index == 2 && typed > m_limits[1]);
  if (!accepted) {
    // Putting the old limit back is a change made by the program, so it must not be taken as a new
    // entry.
    m_filling = true;
    m_spins[index]->SetPos(m_limits[index]);
    m_filling = false;
    return;
  }
  m_limits[index] = typed;
  m_sheet.SetModified(true);
}

// Takes numbers still being typed when OK or Apply is used, before the field has reported its
// editing finished. ApplyPages calls it before writing the record. Comparing with the stored
// values first keeps untouched fields from marking the sheet as modified.
void COptionsMiscPage::TakeTyped()
{
  if (!m_initialised) return;
  for (int i = 0; i < 3; ++i) {
    // The limits are taken from first to third, each checked against neighbours as they stand at
    // that moment. One that breaks the order goes back to its old value without holding up the
    // others.
    if (Round(m_spins[i]->GetPos()) != m_limits[i]) OnLimitChanged(i);
  }
  for (int i = 0; i < 3; ++i) {
    if (Round(m_spins[3 + i]->GetPos()) != m_increments[i]) {
      // One call is enough, as it reads all three increments.
      OnIncrementChanged();
      break;
    }
  }
}

void COptionsMiscPage::OnIncrementChanged()
{
  // Increments have no order among themselves, so all three are taken without comparison,
  // whichever one changed.
  for (int i = 0; i < 3; ++i) m_increments[i] = Round(m_spins[3 + i]->GetPos());
  m_sheet.SetModified(true);
}

// ---- the sheet ----

COptionsSheet::COptionsSheet(CMechanism* mechanism, const LengthUnit& unit, QWidget* parent)
    : QDialog(parent), m_mechanism(mechanism), m_copy(COptions::GetData())
{
  setObjectName(QStringLiteral("COptionsSheet"));
  setWindowTitle(QString::fromWCharArray(kCaption));
  auto* layout = new QVBoxLayout(this);
  m_tabs = Named(new QTabWidget(this), kIdTabs);
  m_link = new COptionsLinkPage(*this, unit);
  m_symbol = new COptionsSymbolPage(*this, mechanism);
  m_misc = new COptionsMiscPage(*this);
  m_tabs->addTab(m_link, Text("Liaisons"));
  m_tabs->addTab(m_symbol, Text("Symboles"));
  m_tabs->addTab(m_misc, Text("Divers"));
  layout->addWidget(m_tabs);
  auto* buttons = new QHBoxLayout;
  auto button = [&](int id, const char* text) {
    auto* made = Named(new QPushButton(Text(text), this), id);
    made->setAutoDefault(false);
    buttons->addWidget(made);
    return made;
  };
  // "Tout restaurer" sits outside the row: left edge 15, right edge 17 plus the width of its
  // text in the sheet's font, at the top and height of "Annuler"; the row keeps its room.
  auto* restore = Named(new QPushButton(Text("Tout &restaurer"), this), kIdRestoreAll);
  restore->setAutoDefault(false);
  // Set before RestoreAllRight is called below, since that method measures the text of this
  // button.
  m_restore = restore;
  // The button is not in the layout, so the row would otherwise place its own buttons over it on a
  // narrow sheet.
  buttons->addSpacing(RestoreAllRight());
  buttons->addStretch(1);
  QPushButton* ok = button(kIdOk, "OK");
  QPushButton* cancel = button(kIdCancel, "Annuler");
  m_cancel = cancel;
  // The layout places "Annuler", and its moves and resizes are the signal to place "Tout
  // restaurer" beside it again.
  cancel->installEventFilter(this);
  m_apply = button(kIdApply, "Appli&quer");
  QPushButton* help = button(kIdHelp, "Aide");
  ok->setDefault(true);
  // Apply stays grey until a page calls SetModified(true).
  m_apply->setEnabled(false);
  layout->addLayout(buttons);
  connect(restore, &QPushButton::clicked, this, [this] { OnRestoreAll(); });
  connect(ok, &QPushButton::clicked, this, [this] { done(Accepted); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
  connect(m_apply, &QPushButton::clicked, this, [this] { OnApplyNow(); });
  connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
  // Connected after the tabs are added, because adding the first one already changes the current
  // index and would run OnTabChanged on pages not yet filled.
  connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
  // The first page is visible at once and is filled here. The other two wait for their first visit
  // in OnTabChanged.
  m_link->Initialise();
}

COptionsSheet::~COptionsSheet() = default;

bool COptionsSheet::eventFilter(QObject* watched, QEvent* event)
{
  // The event is observed and then passed on, so "Annuler" still handles its own move or resize.
  if (watched == m_cancel && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) PlaceRestoreAll();
  return QDialog::eventFilter(watched, event);
}

// With the margin of 17 and a text 80 pixels wide the right edge is at 97, and PlaceRestoreAll,
// starting at 15, makes the button 82 wide. The same value reserves the room in the button row, so
// the two stay in step.
int COptionsSheet::RestoreAllRight() const
{
  return kRestoreRightPast + fontMetrics().horizontalAdvance(m_restore->text());
}

void COptionsSheet::PlaceRestoreAll()
{
  const QRect cancel = m_cancel->geometry();
  m_restore->setGeometry(kRestoreLeft, cancel.top(), RestoreAllRight() - kRestoreLeft, cancel.height());
}

void COptionsSheet::SetModified(bool modified) { m_apply->setEnabled(modified); }

// Takes the visible page's controls into its members and tells whether its numbers hold. The pages
// not shown need no check, because leaving a tab goes through here as well. On the second and
// third pages the colours or switches are taken even if a number is then refused.
bool COptionsSheet::ValidateActivePage()
{
  switch (m_activeIndex) {
    case 0: return m_link->UpdateData(true);
    case 1: m_symbol->UpdateData(true); return FieldsHold(*m_symbol);
    default: m_misc->UpdateData(true); return FieldsHold(*m_misc);
  }
}

void COptionsSheet::OnTabChanged(int index)
{
  // Setting the tab back below sends the same signal again; without this test the refused page
  // would be validated a second time.
  if (m_switching) return;
  // A page with a number out of bounds keeps the focus.
  if (!ValidateActivePage()) {
    // The tab widget has already moved when the signal arrives, so refusing the change means going
    // back to the index remembered in m_activeIndex.
    m_switching = true;
    m_tabs->setCurrentIndex(m_activeIndex);
    m_switching = false;
    return;
  }
  m_activeIndex = index;
  // Filled once. A later visit finds the page as the user left it, with changes not yet applied
  // still there.
  if (index == 1 && !m_symbol->IsInitialised()) m_symbol->Initialise();
  if (index == 2 && !m_misc->IsInitialised()) m_misc->Initialise();
}

void COptionsSheet::ApplyPages()
{
  // Must come before the pages write, or a number still being typed would be missing from the
  // record.
  m_misc->TakeTyped();
  COptionsData& options = COptions::GetData();
  // Each page skips itself if it was not initialised, so opening the sheet and pressing OK on
  // "Liaisons" leaves the colours and the results settings as they were.
  m_link->ApplyToOptions(options);
  m_symbol->ApplyToOptions(options);
  m_misc->ApplyToOptions(options);
}

void COptionsSheet::done(int result)
{
  // OK with a refused number leaves the sheet open. Cancel skips the check, so a wrong entry
  // cannot hold the user in the sheet.
  if (result == Accepted && !ValidateActivePage()) return;
  QDialog::done(result);
}

// Runs the sheet and settles the global record afterwards: on OK the pages are applied before the
// record is saved and the mechanism told of the result increment; any other result brings back the
// copy.
int COptionsSheet::DoModal()
{
  const int result = RunCommandModal(*this);
  if (result == Accepted) {
    ApplyPages();
    COptions::Save();
    if (m_mechanism != nullptr) m_mechanism->UpdateResultIncrement();
    return kIdOk;
  }
  // The copy is the record as it was at opening or at the last Apply. Giving it back whole also
  // undoes "Tout restaurer", which writes its defaults straight into the global record.
  COptions::GetData() = m_copy;
  // The symbol size may have been previewed on the mechanism, so it is set again from the record
  // just restored.
  if (m_mechanism != nullptr) m_mechanism->SetSymbolSize(COptions::GetSymbolSize());
  return kIdCancel;
}

void COptionsSheet::OnApplyNow()
{
  if (!ValidateActivePage()) return;
  // The symbols page applies nothing before it was shown, so Apply goes through without it.
  if (m_link->IsInitialised() && !m_link->LastValidationSucceeded()) return;
  ApplyPages();
  // This follows ApplyPages because TakeTyped may accept a number there and mark the sheet as
  // modified again.
  SetModified(false);
  COptions::Save();
  // From here on Cancel returns to what was just applied and saved, not to the state at opening.
  m_copy = COptions::GetData();
  if (m_mechanism != nullptr) m_mechanism->UpdateResultIncrement();
}

// Puts the defaults into the global record at once, but does not save them: OK or Apply does that,
// and Cancel brings the copy back.
void COptionsSheet::OnRestoreAll()
{
  COptionsData& options = COptions::GetData();
  options.SetDefaults();
  // All three pages are loaded, but only initialised ones refresh their controls. The others read
  // the record again on their first visit and find the defaults there.
  m_link->LoadFromOptions(options);
  m_symbol->LoadFromOptions(options);
  m_misc->LoadFromOptions(options);
  if (m_link->IsInitialised()) m_link->UpdateData(false);
  if (m_symbol->IsInitialised()) m_symbol->UpdateData(false);
  if (m_misc->IsInitialised()) m_misc->UpdateData(false);
  SetModified(true);
  if (m_mechanism != nullptr) m_mechanism->SetSymbolSize(options.symbolSize);
}

void COptionsSheet::keyPressEvent(QKeyEvent* event)
{
  // F1 with a modifier key, and the other keys such as Escape, go to QDialog as usual.
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    OnHelp();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void COptionsSheet::OnHelp()
{
  static const wchar_t* const kTopics[] = {L"hlp_dlg_options_link", L"hlp_dlg_options_symbol", L"hlp_dlg_options_divers"};
  // The topics follow the order in which the tabs were added. Qt gives -1 when no tab is current,
  // and no help is opened then.
  const int index = m_tabs->currentIndex();
  if (index >= 0 && index < 3) CUtility::OnHelp(kTopics[index]);
}

}  // namespace torvik_10102006
