// The options dialog, its font family combo and the about box of the graph window.
#include "graph/options.h"

#include "shared/controls/buttonst.h"
#include "shared/pictures/pictures.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace rerero {

namespace {
// Makes a child control whose object name is its numeric id; OnInitDialog and OnOK find the
// controls again by that name. The parent owns the control, and the geometry is relative to it.
// Combos skip setText, which they don't have.
template <class T>
T* control(QWidget* parent, int id, const QString& text, const QRect& geometry) {
  auto* w = new T(parent);
  w->setObjectName(QString::number(id));
  if constexpr (!std::is_same_v<T, CHotFontCombo> && !std::is_same_v<T, QComboBox>) w->setText(text);
  w->setGeometry(geometry);
  return w;
}

// Red is in the low byte and blue in the third: QColor(255, 128, 0) is 0x0080FF, or 33023. Alpha
// is not carried.
QColor fromColorRef(CColourPickerXP::COLORREF v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }
CColourPickerXP::COLORREF toColorRef(const QColor& c) {
  return static_cast<CColourPickerXP::COLORREF>(c.red() | (c.green() << 8) | (c.blue() << 16));
}
}  // namespace

CHotFontCombo::CHotFontCombo(QWidget* parent) : QComboBox(parent) {
  connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Index -1, no selection, keeps m_faceName, so the name of a face that isn't installed
    // survives.
    if (index >= 0) m_faceName = itemText(index);
    showSample();
  });
  // Fonts installed or removed while the dialog is open: the list follows them.
  connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, [this] { FillFonts(); });
}

void CHotFontCombo::FillFonts() {
  // Without the blocker, refilling would select the first family and the handler would store it in
  // m_faceName, losing the choice before findText looks for it. As the handler is silent,
  // showSample is called directly at the end.
  const QSignalBlocker blocker(this);
  clear();
  QStringList families = QFontDatabase::families();
  families.sort();
  addItems(families);
  setCurrentIndex(findText(m_faceName, Qt::MatchExactly | Qt::MatchCaseSensitive));
  showSample();
}

void CHotFontCombo::SetSample(QLabel* sample, const QString& text) {
  m_sample = sample;
  m_sampleText = text;
  showSample();
}

void CHotFontCombo::showSample() {
  if (!m_sample) return;
  // With nothing selected, the sample asks for m_faceName itself. Its size stays 11 points
  // whatever size is chosen in the dialog.
  QFont font(currentIndex() >= 0 ? currentText() : m_faceName);
  font.setPointSize(11);
  m_sample->setFont(font);
  m_sample->setText(m_sampleText);
}

// Builds and connects the controls without their values. OnInitDialog must run before the dialog
// shows, since it fills the font and size lists and sets the colours.
CGraphOptionsDlg::CGraphOptionsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("121"));
  setWindowTitle(QStringLiteral("Options"));
  setFixedSize(411, 265);
  auto* shapes = new QGroupBox(QStringLiteral("Forme"), this);
  shapes->setGeometry(8, 8, 190, 124);
  const char* shapeTexts[4] = {"Bouton", "Rectangle", "Rectangle arrondi", "Ellipse"};
  for (int i = 0; i < 4; ++i) {
    auto* radio = control<QRadioButton>(shapes, 1025 + i, QString::fromUtf8(shapeTexts[i]), QRect(10, 22 + 24 * i, 170, 22));
    // clicked comes from the user's choice and not from setChecked, so OnInitDialog doesn't pass
    // through here. m_shapeId holds the radio's id: 1027 for the rounded rectangle.
    connect(radio, &QRadioButton::clicked, this, [this, i] { m_shapeId = 1025 + i; });
  }
  auto* colours = new QGroupBox(QStringLiteral("Couleurs"), this);
  colours->setGeometry(206, 8, 196, 150);
  const char* colourTexts[5] = {"Fond", "Pièces", "Liaisons", "Efforts", "Sélection"};
  for (int i = 0; i < 5; ++i) {
    auto* caption = new QLabel(QString::fromUtf8(colourTexts[i]), colours);
    caption->setGeometry(10, 22 + 25 * i, 90, 22);
    // The pickers follow the order of m_colours, index by index.
    m_pickers[i] = control<CColourPickerXP>(colours, 1043 + i, QString(), QRect(104, 22 + 25 * i, 80, 22));
    m_pickers[i]->SetCustomText(L"Plus de couleurs...");
  }
  auto* font = new QGroupBox(QStringLiteral("Police"), this);
  font->setGeometry(8, 138, 190, 88);
  m_fonts = control<CHotFontCombo>(font, 1038, QString(), QRect(10, 22, 120, 24));
  m_sizes = control<QComboBox>(font, 1042, QString(), QRect(136, 22, 46, 24));
  m_sampleLabel = control<QLabel>(font, 1039, QString(), QRect(10, 50, 172, 30));
  m_sampleLabel->setAlignment(Qt::AlignCenter);
  auto* display = new QGroupBox(QStringLiteral("Affichage"), this);
  display->setGeometry(206, 162, 90, 48);
  control<QCheckBox>(display, 1034, QStringLiteral("Efforts"), QRect(8, 20, 78, 22));
  auto* names = new QGroupBox(QStringLiteral("Noms"), this);
  names->setGeometry(302, 162, 100, 70);
  control<QCheckBox>(names, 1035, QStringLiteral("Liaisons"), QRect(8, 20, 88, 22));
  control<QCheckBox>(names, 1036, QStringLiteral("Efforts"), QRect(8, 42, 88, 22));
  control<QCheckBox>(this, 1048, QStringLiteral("Tronquer les noms trop longs"), QRect(8, 232, 240, 24));
  auto* ok = control<QPushButton>(this, 1, QStringLiteral("OK"), QRect(254, 236, 70, 24));
  auto* cancel = control<QPushButton>(this, 2, QStringLiteral("Annuler"), QRect(332, 236, 70, 24));
  ok->setDefault(true);
  // OnOK runs before accept, so the members are up to date when the dialog returns its result.
  connect(ok, &QPushButton::clicked, this, [this] {
    OnOK();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CGraphOptionsDlg::OnInitDialog() {
  if (auto* radio = findChild<QRadioButton*>(QString::number(m_shapeId))) radio->setChecked(true);
  findChild<QCheckBox*>(QStringLiteral("1034"))->setChecked(m_switches & 1);
  findChild<QCheckBox*>(QStringLiteral("1035"))->setChecked(m_switches & 2);
  findChild<QCheckBox*>(QStringLiteral("1036"))->setChecked(m_switches & 4);
  findChild<QCheckBox*>(QStringLiteral("1048"))->setChecked(m_truncate);
  // The face name must be set before FillFonts, which searches the new list for it.
  m_fonts->m_faceName = m_fontName;
  m_fonts->FillFonts();
  m_fonts->SetSample(m_sampleLabel, QStringLiteral("Exemple"));
  m_sizes->clear();
  for (int size : {4, 6, 8, 10, 12, 14}) m_sizes->addItem(QString::number(size), size);
  // A size that isn't in the list leaves the first entry, 4, selected.
  m_sizes->setCurrentIndex(0);
  const int found = m_sizes->findData(m_fontSize);
  if (found >= 0) m_sizes->setCurrentIndex(found);
  for (int i = 0; i < 5; ++i) m_pickers[i]->SetColor(toColorRef(m_colours[i]));
}

void CGraphOptionsDlg::OnOK() {
  m_truncate = findChild<QCheckBox*>(QStringLiteral("1048"))->isChecked();
  // The radios share a group box, so at most one is checked; with none checked, m_shapeId keeps
  // its value.
  for (int id = 1025; id <= 1028; ++id)
    if (findChild<QRadioButton*>(QString::number(id))->isChecked()) m_shapeId = id;
  // Same bits as in OnInitDialog: loads and load names without link names give 1 + 4 = 5.
  m_switches = (findChild<QCheckBox*>(QStringLiteral("1034"))->isChecked() ? 1 : 0) |
               (findChild<QCheckBox*>(QStringLiteral("1035"))->isChecked() ? 2 : 0) |
               (findChild<QCheckBox*>(QStringLiteral("1036"))->isChecked() ? 4 : 0);
  // Taken from m_faceName and not from the combo's text, which is empty when the face isn't
  // installed.
  m_fontName = m_fonts->m_faceName;
  m_fontSize = m_sizes->currentData().toInt();
  for (int i = 0; i < 5; ++i) m_colours[i] = fromColorRef(m_pickers[i]->GetColor());
}

// The button's accept ends the dialog; CGrfliaPage::about ignores the result.
CDlgAbout::CDlgAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("117"));
  setWindowTitle(QStringLiteral("A Propos..."));
  setWindowIcon(pictures::Icon(pictures::PictureOwner::Rerero, 118));
  setFixedSize(273, 115);
  // Icon 118 on the left of the framed text.
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("118"));
  icon->setPixmap(pictures::Bitmap(pictures::PictureOwner::Rerero, 118));
  icon->setGeometry(14, 24, 32, 32);
  auto* text = new QLabel(QStringLiteral("Rerero de Structure"), this);
  text->setAlignment(Qt::AlignCenter);
  text->setFrameShape(QFrame::Box);
  text->setGeometry(54, 10, 209, 60);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setGeometry(101, 80, 70, 26);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace rerero
