// The options sheet, its pages, the unit dialog and the picture combo box.
#include "curves/configsheet.h"

#include "numeric_controls/num_edit.h"
#include "curves/drawing.h"
#include "curves/markers.h"
#include "curves/seams.h"
#include "curves/texts.h"
#include "curves/units.h"
#include "shared/controls/buttonst.h"
#include "shared/pictures/pictures.h"
#include "shared/utility/utility.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstring>

namespace {

constexpr int kLineWidth = 96, kLineHeight = 16, kMarkerBox = 16;
constexpr const wchar_t* kHelpFile = L"Curvano.hlp";
const QString kConfigFilter = QString::fromUtf8("Fichiers configuration (*.cfg)");

QString id(int n) { return QString::number(n); }

// Gives the widget its number as object name and returns it, so that creating, naming and storing
// fit in one expression. The numbers are unique only within a page: 1085, 1086, 1123 and 1126 each
// occur on two pages of the sheet, so a search by name must start from the page, not from the
// sheet.
template <class W>
W* named(W* widget, int identifier) {
  widget->setObjectName(id(identifier));
  return widget;
}

// The edit and its spin control are made as a couple, the spin driving the edit as its buddy in
// steps of 1. The returned field only holds pointers; the widgets belong to their Qt parent.
SpinField spinField(QWidget* parent, int editId, int spinId, double minimum, double maximum) {
  SpinField field{named(new CNumEdit(parent), editId), named(new CNumSpinCtrl(parent), spinId)};
  field.spin->SetBuddy(field.edit);
  field.spin->SetRange(minimum, maximum);
  field.spin->SetDelta(1);
  field.edit->setMaximumWidth(50);
  return field;
}

// Adding the two controls to this row moves them from the parent given to spinField into the new
// box. The box has no parent itself until the caller adds it to a layout.
QWidget* pair(SpinField& field) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(field.edit);
  row->addWidget(field.spin);
  row->addStretch();
  return box;
}

int spinValue(const SpinField& field) { return static_cast<int>(field.spin->GetPos()); }

}  // namespace

namespace curvano {
void OpenHelp(const wchar_t* topic) { CUtility::OnHelp(topic, kHelpFile); }
}  // namespace curvano

// --- CBitmapCombo -------------------------------------------------------------------------

CBitmapCombo::CBitmapCombo(QWidget* parent) : QComboBox(parent) {}

// Fills the list so that an item's index is the option's stored value, which SetValue and Value
// rely on: reordering the pictures would change the meaning of saved records. Clearing first lets
// the list be filled again.
void CBitmapCombo::SetBitmaps(Kind kind) {
  // The pictures of the list's items, in the order of the option's values.
  static constexpr int kLines[4] = {199, 202, 201, 200};                        // solid, dash, dot, dash-dot
  static constexpr int kMarkers[8] = {221, 220, 219, 222, 217, 216, 218, 215};  // filled, then hollow shapes
  clear();
  const bool lines = kind == Kind::LineStyles;
  // Set before the loop, because each picture below is made in the size that iconSize() returns.
  setIconSize(lines ? QSize(kLineWidth, kLineHeight) : QSize(kMarkerBox, kMarkerBox));
  for (int i = 0; i < (lines ? 4 : 8); ++i) {
    QPixmap picture(iconSize());
    // A new pixmap has undefined content, so it is painted white before the picture is drawn over
    // it.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, pictures::Bitmap(pictures::PictureOwner::Curvano, lines ? kLines[i] : kMarkers[i]));
    // The painter must let go of the pixmap before it is copied into the icon.
    painter.end();
    addItem(QIcon(picture), QString());
  }
}

// A value outside the pictures selects nothing instead of a wrong item. With four line styles, a
// stored 7 gives index -1, and Value(7) then returns the 7, so that the record keeps it.
void CBitmapCombo::SetValue(int value) { setCurrentIndex(value >= 0 && value < count() ? value : -1); }

int CBitmapCombo::Value(int fallback) const { return currentIndex() >= 0 ? currentIndex() : fallback; }

// --- CPageGeneral -------------------------------------------------------------------------

CPageGeneral::CPageGeneral(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  auto* decimals = new QGroupBox(QString::fromUtf8("Décimales"), this);
  auto* d = new QGridLayout(decimals);
  m_list = spinField(decimals, 1086, 1085, 1, 6);
  m_screen = spinField(decimals, 1083, 1081, 1, 3);
  m_printer = spinField(decimals, 1084, 1082, 1, 6);
  d->addWidget(new QLabel(QStringLiteral("Liste")), 0, 0);
  d->addWidget(pair(m_list), 0, 1);
  d->addWidget(new QLabel(QStringLiteral("Ecran")), 1, 0);
  d->addWidget(pair(m_screen), 1, 1);
  d->addWidget(new QLabel(QStringLiteral("Imprimante")), 2, 0);
  d->addWidget(pair(m_printer), 2, 1);
  m_yOnly = named(new QCheckBox(QStringLiteral("Abscisse seule"), decimals), 1088);
  d->addWidget(m_yOnly, 3, 0, 1, 2);
  grid->addWidget(decimals, 0, 0, 2, 1);

  auto* minmax = new QGroupBox(QStringLiteral("Mini / maxi"), this);
  auto* m = new QVBoxLayout(minmax);
  m_showMinmax = named(new QCheckBox(QString::fromUtf8("Tracer les repères"), minmax), 1113);
  m_printMinmax = named(new QCheckBox(QStringLiteral("Imprimer les labels"), minmax), 1114);
  m->addWidget(m_showMinmax);
  m->addWidget(m_printMinmax);
  // The labels box depends on the marks box, so each change of the latter updates whether the
  // former can be used.
  connect(m_showMinmax, &QCheckBox::toggled, this, [this] { UpdateLabels(); });
  grid->addWidget(minmax, 0, 1);

  auto* initial = new QGroupBox(QStringLiteral("Affichage initial"), this);
  auto* i = new QVBoxLayout(initial);
  m_extended = named(new QRadioButton(QString::fromUtf8("Zoom étendu"), initial), 1097);
  m_current = named(new QRadioButton(QStringLiteral("Courbe courante"), initial), 1098);
  i->addWidget(m_extended);
  i->addWidget(m_current);
  grid->addWidget(initial, 1, 1);

  auto* configurations = new QGroupBox(QStringLiteral("Configurations"), this);
  auto* c = new QHBoxLayout(configurations);
  auto* import = named(new QPushButton(QStringLiteral("Importer"), configurations), 1126);
  auto* exportButton = named(new QPushButton(QStringLiteral("Exporter"), configurations), 1127);
  c->addWidget(import);
  c->addWidget(exportButton);
  grid->addWidget(configurations, 2, 0, 1, 2);
  // "Ecrêtage :" (1069): a hidden edit, not one of the options.
  auto* clipping = named(new QLineEdit(this), 1069);
  clipping->setAccessibleName(QString::fromUtf8("Ecrêtage :"));
  clipping->hide();
  // The sheet is looked up when a button is clicked, not here: the page is built without a parent,
  // and the tab widget later puts its own widgets between page and sheet. The walk ends at the
  // first CConfigSheet; outside a sheet the buttons do nothing.
  auto sendToSheet = [this](bool import) {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
      if (auto* sheet = dynamic_cast<CConfigSheet*>(w)) return import ? sheet->ImportConfig() : sheet->ExportConfig();
    }
  };
  connect(import, &QPushButton::clicked, this, [sendToSheet] { sendToSheet(true); });
  connect(exportButton, &QPushButton::clicked, this, [sendToSheet] { sendToSheet(false); });
}

// The box is only disabled, never unchecked, so GetConfig still returns the user's choice for the
// labels while the marks are off.
void CPageGeneral::UpdateLabels() { m_printMinmax->setEnabled(m_showMinmax->isChecked()); }

void CPageGeneral::SetConfig(const CConfigStruct& record) {
  (record.ZoomType == 1 ? m_current : m_extended)->setChecked(true);
  // The zoom choice above tests for 1 alone: every other stored value shows as the extended zoom,
  // and GetConfig then writes it back as 0.
  m_list.spin->SetPos(record.ListDecimalNumber);
  m_screen.spin->SetPos(record.DecimalNumber);
  m_printer.spin->SetPos(record.PrinterDecimalNumber);
  m_yOnly->setChecked(record.YOnly != 0);
  m_showMinmax->setChecked(record.ShowMinmax != 0);
  m_printMinmax->setChecked(record.PrintMinmax != 0);
  // Needed although toggled is connected: Qt emits that signal only when the state changes. A new,
  // unchecked box given ShowMinmax 0 emits nothing, and the labels box would stay enabled.
  UpdateLabels();
}

// Writes only the fields this page edits and leaves the rest of the record as the caller passed
// it, which lets the sheet send one record through all its pages in turn.
void CPageGeneral::GetConfig(CConfigStruct& record) const {
  record.ZoomType = m_current->isChecked() ? 1 : 0;
  record.ListDecimalNumber = spinValue(m_list);
  record.DecimalNumber = spinValue(m_screen);
  record.PrinterDecimalNumber = spinValue(m_printer);
  record.YOnly = m_yOnly->isChecked() ? 1 : 0;
  record.ShowMinmax = m_showMinmax->isChecked() ? 1 : 0;
  record.PrintMinmax = m_printMinmax->isChecked() ? 1 : 0;
}

// --- CPageColours -------------------------------------------------------------------------

CPageColours::CPageColours(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  auto picker = [this](int identifier) {
    auto* p = named(new CColourPickerXP(this), identifier);
    p->SetStyle(1);
    p->SetDefaultText(L"");
    p->SetCustomText(L"Plus de couleurs...");
    p->setMinimumWidth(60);
    return p;
  };
  auto combo = [this](int identifier, CBitmapCombo::Kind kind) {
    auto* c = named(new CBitmapCombo(this), identifier);
    c->SetBitmaps(kind);
    return c;
  };
  int row = 0;
  // Builds one row of label, colour picker and line style list. The pointers are taken by
  // reference, so the call also sets the page's members, and the shared row counter moves on for
  // the next call.
  auto line = [&](const char* label, CColourPickerXP*& p, int pid, CBitmapCombo*& c, int cid) {
    grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
    grid->addWidget(p = picker(pid), row, 1);
    grid->addWidget(c = combo(cid, CBitmapCombo::Kind::LineStyles), row, 2);
    ++row;
  };
  line("Treillis", m_grid, 1073, m_gridStyle, 1075);
  line("Axes", m_axis, 1074, m_axisStyle, 1076);
  line("Min/Max", m_minmax, 1089, m_minmaxStyle, 1090);
  line("Courbes", m_curve, 1077, m_curveStyle, 1078);
  // The markers' frame: their shape and size, and their "Couleur" frame of the normal and the
  // selected marker.
  auto* markers = new QGroupBox(QStringLiteral("Marqueurs"), this);
  auto* markerGrid = new QGridLayout(markers);
  markerGrid->addWidget(new QLabel(QStringLiteral("Forme"), markers), 0, 0);
  // The combo lambda makes the list a child of the page; adding it to this layout moves it into
  // the markers' frame. The same happens to the pickers placed in the colour frame below.
  markerGrid->addWidget(m_shape = combo(1085, CBitmapCombo::Kind::Markers), 0, 1);
  m_size = spinField(this, 1087, 1086, 1, 6);
  markerGrid->addWidget(new QLabel(QStringLiteral("Taille"), markers), 1, 0);
  markerGrid->addWidget(pair(m_size), 1, 1);
  auto* colour = new QGroupBox(QStringLiteral("Couleur"), markers);
  auto* colourGrid = new QGridLayout(colour);
  colourGrid->addWidget(new QLabel(QStringLiteral("Normal"), colour), 0, 0);
  colourGrid->addWidget(m_markerOff = picker(1080), 0, 1);
  colourGrid->addWidget(new QLabel(QString::fromUtf8("Sélection"), colour), 1, 0);
  colourGrid->addWidget(m_markerOn = picker(1079), 1, 1);
  markerGrid->addWidget(colour, 0, 2, 2, 1);
  grid->addWidget(markers, row++, 0, 1, 3);
}

void CPageColours::SetConfig(const CConfigStruct& record) {
  // The whole record is kept because GetConfig takes from it the value of any list that has no
  // selection.
  m_shown = record;
  // The record stores colours as signed 32-bit numbers while the picker takes a COLORREF;
  // GetConfig casts back the other way, so the bits survive the round trip.
  m_grid->SetColor(static_cast<COLORREF>(record.GridColor));
  m_axis->SetColor(static_cast<COLORREF>(record.AxisColor));
  m_minmax->SetColor(static_cast<COLORREF>(record.MinMaxColor));
  m_curve->SetColor(static_cast<COLORREF>(record.CurveColor));
  m_markerOff->SetColor(static_cast<COLORREF>(record.MarkerOffColor));
  m_markerOn->SetColor(static_cast<COLORREF>(record.MarkerOnColor));
  m_gridStyle->SetValue(record.GridPenStyle);
  m_axisStyle->SetValue(record.AxisPenStyle);
  m_minmaxStyle->SetValue(record.MinMaxPenStyle);
  m_curveStyle->SetValue(record.CurvePenStyle);
  m_shape->SetValue(record.MarkerShape);
  m_size.spin->SetPos(record.MarkerSize);
}

void CPageColours::GetConfig(CConfigStruct& record) const {
  record.GridColor = static_cast<std::int32_t>(m_grid->GetColor());
  record.AxisColor = static_cast<std::int32_t>(m_axis->GetColor());
  record.MinMaxColor = static_cast<std::int32_t>(m_minmax->GetColor());
  record.CurveColor = static_cast<std::int32_t>(m_curve->GetColor());
  record.MarkerOffColor = static_cast<std::int32_t>(m_markerOff->GetColor());
  record.MarkerOnColor = static_cast<std::int32_t>(m_markerOn->GetColor());
  // A list left without selection (a stored value outside its pictures) keeps the value.
  record.GridPenStyle = m_gridStyle->Value(m_shown.GridPenStyle);
  record.AxisPenStyle = m_axisStyle->Value(m_shown.AxisPenStyle);
  record.MinMaxPenStyle = m_minmaxStyle->Value(m_shown.MinMaxPenStyle);
  record.CurvePenStyle = m_curveStyle->Value(m_shown.CurvePenStyle);
  record.MarkerShape = m_shape->Value(m_shown.MarkerShape);
  record.MarkerSize = spinValue(m_size);
}

// --- Unit pages ---------------------------------------------------------------------------

CUnitsPage::CUnitsPage(const std::vector<Entry>& entries, QWidget* parent) : QWidget(parent), m_entries(entries) {
  // Builds one list per entry, in the order of the entries. A new frame starts when the group name
  // differs from the previous one, so entries of one group must stand next to each other: a group
  // that came back later would get a second frame with the same title.
  auto* page = new QVBoxLayout(this);
  QGridLayout* grid = nullptr;
  const char* group = nullptr;
  int row = 0;
  for (const Entry& e : m_entries) {
    // Lists of one group stand together in its frame; lists without a group in the page.
    if (grid == nullptr || (e.group != nullptr && (group == nullptr || std::strcmp(group, e.group) != 0))) {
      grid = new QGridLayout;
      if (e.group != nullptr) {
        auto* frame = new QGroupBox(QString::fromUtf8(e.group), this);
        frame->setLayout(grid);
        page->addWidget(frame);
      } else {
        page->addLayout(grid);
      }
      group = e.group;
      row = 0;
    }
    grid->addWidget(new QLabel(QString::fromUtf8(e.label), this), row, 0);
    auto* list = named(new QComboBox(this), e.id);
    list->setMinimumWidth(200);
    grid->addWidget(list, row++, 1);
    grid->setColumnStretch(1, 1);
    // m_lists runs parallel to m_entries: the other methods use one index for both, so exactly one
    // list is added per entry.
    m_lists.push_back(list);
  }
  page->addStretch(1);
}

// Refills each list with the unit names of its quantity, then selects again from the stored units.
// A null catalogue or an unknown quantity leaves the list empty. The pointer is kept and read
// again by Select, so the catalogue must stay alive as long as the page uses it.
void CUnitsPage::SetCatalogue(const CUnitTranslator* catalogue) {
  m_catalogue = catalogue;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    m_lists[i]->clear();
    std::vector<std::wstring> names;
    if (m_catalogue) {
      if (const CUnitGroup* group = m_catalogue->FindGroupByName(m_entries[i].quantity)) group->GetUnitList(names);
    }
    for (const std::wstring& name : names) m_lists[i]->addItem(QString::fromStdWString(name));
  }
  Select();
}

// Shows the stored units in the lists without changing them. Each is matched in three steps: the
// first entry that begins with the stored text, ignoring case; then the full name of the unit the
// catalogue knows by that text; then simply the first entry.
void CUnitsPage::Select() {
  for (size_t i = 0; i < m_entries.size(); ++i) {
    QComboBox* list = m_lists[i];
    const std::wstring& unit = m_units.Unit(m_entries[i].option);
    const std::wstring stored = curvano::FoldCase(unit);
    int chosen = -1;
    for (int k = 0; k < list->count() && chosen < 0; ++k) {
      // rfind with position 0 can only match at the start, which makes it a prefix test. An empty
      // stored text is a prefix of everything and so picks the first entry.
      if (curvano::FoldCase(list->itemText(k).toStdWString()).rfind(stored, 0) == 0) chosen = k;
    }
    // A short name that begins no full name ("mm") still names its own unit.
    const CUnitGroup* group = m_catalogue ? m_catalogue->FindGroupByName(m_entries[i].quantity) : nullptr;
    // The catalogue is asked only when no entry matched and the quantity has a group. findText
    // returns -1 if the full name is not listed, which leads to the fallback below.
    if (const CUnit* known = (chosen < 0 && group) ? group->FindUnit(unit) : nullptr) {
      chosen = list->findText(QString::fromStdWString(known->GetFullName()));
    }
    // The first entry shown here may differ from the stored unit, which stays in m_units until
    // OnOK takes over the selection. An empty list gets no selection.
    list->setCurrentIndex(chosen >= 0 ? chosen : (list->count() > 0 ? 0 : -1));
  }
}

// Copies only the options listed in this page's entries, since the other units belong to the other
// unit page.
void CUnitsPage::SetConfig(const CConfigStruct& record) {
  for (const Entry& e : m_entries) m_units.Unit(e.option) = record.Unit(e.option);
  Select();
}

// Returns the stored units, not what the lists show: a new selection counts only once OnOK has
// copied it.
void CUnitsPage::GetConfig(CConfigStruct& record) const {
  for (const Entry& e : m_entries) record.Unit(e.option) = m_units.Unit(e.option);
}

// Takes the selections over only if the page has been on screen. A page never opened keeps its
// units exactly as stored: a short "mm" stays "mm" instead of becoming the full name in the list,
// and a unit missing from the list is not replaced by the first entry.
void CUnitsPage::OnOK() {
  if (!m_shown) return;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    if (m_lists[i]->currentIndex() >= 0) m_units.Unit(m_entries[i].option) = m_lists[i]->currentText().toStdWString();
  }
}

// Qt shows a tab's page only when its tab is selected, so this marks the pages the user has really
// seen. Nothing here resets the mark.
void CUnitsPage::showEvent(QShowEvent* event) {
  m_shown = true;
  QWidget::showEvent(event);
}

// Each entry gives the control's number, its label, the quantity's name in the catalogue, the
// index of the unit option in the record and the frame. The quantity is a lookup key, not a
// displayed text, so it must match the catalogue. These entries yield three frames.
CPageUnits::CPageUnits(QWidget* parent)
    : CUnitsPage({{1116, "Dimension", L"Distance", 1, "Linéaires"},
                  {1117, "Vitesse", L"Linear speed", 2, "Linéaires"},
                  {1118, "Accélération", L"Linear acceleration", 3, "Linéaires"},
                  {1119, "Dimension", L"Angle", 4, "Angulaires"},
                  {1120, "Vitesse", L"Angular speed", 5, "Angulaires"},
                  {1121, "Accélération", L"Angular acceleration", 6, "Angulaires"},
                  {1123, "Résultante", L"Force", 7, "Efforts"},
                  {1124, "Moment", L"Torque", 8, "Efforts"}},
                 parent) {}

// The entries name no frame, so all five lists share one grid. Their option indexes, 0 and 9 to
// 12, complete the 1 to 8 of the other unit page; an index used on both would let the later page
// overwrite the earlier one in GetConfig.
CPageUnit2::CPageUnit2(QWidget* parent)
    : CUnitsPage({{1122, "Temps", L"Time", 0},
                  {1123, "Raideur", L"Stiffness", 9},
                  {1124, "Amortissement", L"Damper constant", 10},
                  {1126, "Energie", L"Kinetic energy", 11},
                  {1125, "Puissance", L"Power", 12}},
                 parent) {}

// --- CConfigSheet -------------------------------------------------------------------------

CConfigSheet::CConfigSheet(const QString& caption, QWidget* parent) : QDialog(parent) {
  setWindowTitle(caption);
  setObjectName(QStringLiteral("CConfigSheet"));
  auto* layout = new QVBoxLayout(this);
  m_tabs = named(new QTabWidget(this), 12320);
  // The pages are made without a parent; addTab takes them over, and they are destroyed with the
  // tab widget.
  m_tabs->addTab(m_general = new CPageGeneral, QString::fromUtf8("Générales"));
  m_tabs->addTab(m_colours = new CPageColours, QStringLiteral("Attributs"));
  m_tabs->addTab(m_units = new CPageUnits, QString::fromUtf8("Unités I"));
  m_tabs->addTab(m_units2 = new CPageUnit2, QString::fromUtf8("Unités II"));
  layout->addWidget(m_tabs);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(named(new QPushButton(QStringLiteral("OK")), 1), QDialogButtonBox::AcceptRole);
  buttons->addButton(named(new QPushButton(QStringLiteral("Annuler")), 2), QDialogButtonBox::RejectRole);
  auto* help = named(new QPushButton(QStringLiteral("Aide")), 9);
  buttons->addButton(help, QDialogButtonBox::HelpRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Help is wired to the button itself, since the box's accepted and rejected signals do not cover
  // the help role; the sheet stays open.
  connect(help, &QPushButton::clicked, this, [] { curvano::OpenHelp(L"hlp_configuration"); });
  layout->addWidget(buttons);
}

// Keeps the record as the base for GetConfig and for an import. A null catalogue does not empty
// the unit lists: the pages go on with the one they had.
void CConfigSheet::SetConfig(const CConfigStruct& record, const CUnitTranslator* catalogue) {
  m_record = record;
  if (catalogue) {
    m_units->SetCatalogue(catalogue);
    m_units2->SetCatalogue(catalogue);
  }
  PushToPages();
}

// Overwrites whatever the user has changed on the four pages with the values of m_record.
void CConfigSheet::PushToPages() {
  m_general->SetConfig(m_record);
  m_colours->SetConfig(m_record);
  m_units->SetConfig(m_record);
  m_units2->SetConfig(m_record);
}

// Starts from m_record so that fields no page edits are returned unchanged. Each page then writes
// its own fields over the copy. Unit selections are included only after accept() has run.
void CConfigSheet::GetConfig(CConfigStruct& record) const {
  CConfigStruct edited = m_record;
  m_general->GetConfig(edited);
  m_colours->GetConfig(edited);
  m_units->GetConfig(edited);
  m_units2->GetConfig(edited);
  record = edited;
}

// The unit pages must take over their selections before the base class closes the dialog and emits
// its signals: a receiver that calls GetConfig at that moment would otherwise get the former
// units.
void CConfigSheet::accept() {
  m_units->OnOK();
  m_units2->OnOK();
  QDialog::accept();
}

void CConfigSheet::ImportConfig() {
  const QString file = curvano::ChooseFile(this, QStringLiteral("Fichier de configuration"), kConfigFilter,
                                           QStringLiteral("cfg"), false);
  if (file.isEmpty()) return;
  // The file is read into a copy, so a load that fails leaves both m_record and the pages as they
  // were. After a successful one the pages are refilled, and edits made on them before are lost.
  CConfigStruct loaded = m_record;
  if (!loaded.LoadFromFile(file.toStdWString())) return;
  m_record = loaded;
  PushToPages();
}

void CConfigSheet::ExportConfig() {
  const QString file = curvano::ChooseFile(this, QStringLiteral("Fichier de configuration"), kConfigFilter,
                                           QStringLiteral("cfg"), true);
  if (file.isEmpty()) return;
  std::wstring error;
  // A failure is reported only when SaveToFile supplies a text; without one the method ends
  // silently.
  if (!m_record.SaveToFile(file.toStdWString(), &error) && !error.empty()) CUtility::MessageBoxW(error, L"Curvano", 0);
}

// --- CDlgUnits ----------------------------------------------------------------------------

CDlgUnits::CDlgUnits(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("Définition des unités"));
  auto* layout = new QGridLayout(this);
  auto* xBox = new QGroupBox(QStringLiteral("Abscisses"), this);
  auto* yBox = new QGroupBox(QString::fromUtf8("Ordonnées"), this);
  (new QVBoxLayout(xBox))->addWidget(m_xList = named(new QListWidget(xBox), 1114));
  (new QVBoxLayout(yBox))->addWidget(m_yList = named(new QListWidget(yBox), 1115));
  layout->addWidget(xBox, 0, 0);
  layout->addWidget(yBox, 0, 1);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(named(new QPushButton(QStringLiteral("OK")), 1), QDialogButtonBox::AcceptRole);
  buttons->addButton(named(new QPushButton(QStringLiteral("Annuler")), 2), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons, 1, 0, 1, 2);
}

// Fills one list per axis with the units of the same quantity as the axis's present unit. Returns
// true when at least one axis has units to choose from. The units are stored before the null test,
// so GetUnits hands them back even without a catalogue.
bool CDlgUnits::SetUnits(const CUnitTranslator* catalogue, const std::wstring& xUnit, const std::wstring& yUnit) {
  m_catalogue = catalogue;
  m_xUnit = xUnit;
  m_yUnit = yUnit;
  if (!catalogue) return false;
  auto fill = [&](QListWidget* list, const std::wstring& unit) {
    list->clear();
    const CUnitGroup* group = catalogue->FindGroup(unit);
    if (!group) {
      list->addItem(QString::fromUtf8("Sans unité"));
      // The disabled state is also what tells Chosen that the single row is a notice and not a
      // unit.
      list->setEnabled(false);
      return false;
    }
    std::vector<std::wstring> names;
    group->GetUnitList(names);
    const CUnit* current = group->FindUnit(unit);
    for (size_t i = 0; i < names.size(); ++i) {
      list->addItem(QString::fromStdWString(names[i]));
      // Selects the first name that begins with the current unit's full name; the test for a
      // negative row keeps a later match from replacing it. If none matches, no row is selected
      // and Chosen returns the unit as given.
      if (current && names[i].rfind(current->GetFullName(), 0) == 0 && list->currentRow() < 0)
        list->setCurrentRow(static_cast<int>(i));
    }
    list->setEnabled(true);
    return true;
  };
  // Both lists are filled before the results are combined: calling fill inside the || would skip
  // the second list whenever the first has units.
  const bool x = fill(m_xList, xUnit);
  const bool y = fill(m_yList, yUnit);
  return x || y;
}

// Returns the name of the selected unit, or the given unit when there is no catalogue, no usable
// list, no selection or no such row in the group. The row serves directly as index into the group,
// so GetUnitList must list the units in the order GetUnit counts them.
std::wstring CDlgUnits::Chosen(const QListWidget* list, const std::wstring& unit) const {
  if (!m_catalogue || !list->isEnabled() || list->currentRow() < 0) return unit;
  const CUnitGroup* group = m_catalogue->FindGroup(unit);
  if (!group || list->currentRow() >= group->GetSize()) return unit;
  return group->GetUnit(list->currentRow())->GetName();
}

void CDlgUnits::GetUnits(std::wstring& xUnit, std::wstring& yUnit) const {
  xUnit = Chosen(m_xList, m_xUnit);
  yUnit = Chosen(m_yList, m_yUnit);
}
