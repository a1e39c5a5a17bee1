// The spring drawing dialog: the controls of a compression or a traction spring and the
// exchange of every value with the caller.
#include "addin/ui/load_spring_dialog.h"

#include "addin/ui/field_messages.h"
#include "numeric_controls/double_edit.h"
#include "shared/controls/buttonst.h"
#include "shared/controls/colorref.h"

#include "shared/pictures/pictures.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace torvik_10102006 {

namespace {

// The end radios of a traction spring: the first one's place right of the "n0 :" label, and
// the gap between two radios, in pixels.
constexpr int kEndsFirstColumn = 40;
constexpr int kEndsSpacing = 4;
constexpr int kEndsRowHeight = 26;
// The right-hand column of the dialog (types, picture, base or ends, colour): its left edge
// and width, in pixels.
constexpr int kRightColumn = 250;
constexpr int kRightColumnWidth = 180;

QLabel* Label(QWidget* parent, const char* text, int x, int y, int width = 70)
{
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setGeometry(x, y, width, 22);
  return label;
}

}  // namespace

const wchar_t* const CDlgRessort::kTurnsField = L"N spires";

CDlgRessort::CDlgRessort(QWidget* parent) : CHelpDialog(kTemplate, parent)
{
  setWindowTitle(QString::fromUtf8("Représentation des ressorts"));
  m_strHelpTopic = L"hlp_ressort_3D";
  setFixedSize(440, 300);
  auto* geometry = new QGroupBox(QString::fromUtf8("Données géométriques (mm)"), this);
  geometry->setGeometry(8, 8, 230, 150);
  Label(geometry, "De =", 8, 22);
  m_outerEdit = Named(new CDoubleEdit(geometry), kIdOuter);
  m_outerEdit->setGeometry(80, 22, 140, 22);
  Named(Label(geometry, "d =", 8, 50), 1474);
  m_wireEdit = Named(new CDoubleEdit(geometry), kIdWire);
  m_wireEdit->setGeometry(80, 50, 140, 22);
  // Any number is taken; a field that holds no number is refused at OK, named.
  kinomat::SetField(m_outerEdit, L"De");
  kinomat::SetField(m_wireEdit, L"d");
  Label(geometry, "N spires =", 8, 78);
  m_turnsEdit = Named(new QLineEdit(geometry), kIdTurns);
  m_turnsEdit->setGeometry(80, 78, 140, 22);
  Label(geometry, "L0 =", 8, 106);
  m_freeLengthEdit = Named(new QLineEdit(geometry), kIdFreeLength);
  m_freeLengthEdit->setGeometry(80, 106, 140, 22);
  m_freeLengthEdit->setReadOnly(true);

  m_compression = Named(new QCheckBox(QString::fromUtf8("Compression"), this), kIdCompression);
  m_compression->setGeometry(250, 8, 180, 22);
  m_traction = Named(new QCheckBox(QString::fromUtf8("Traction"), this), kIdTraction);
  m_traction->setGeometry(250, 32, 180, 22);
  QObject::connect(m_compression, &QCheckBox::clicked, this, [this] { SetSpringType(0); });
  QObject::connect(m_traction, &QCheckBox::clicked, this, [this] { SetSpringType(1); });
  // The pictures of the two kinds (the set's 17929 and 17931), one shown at a time.
  for (const int id : {int(kIdCompressionPicture), int(kIdTractionPicture)}) {
    auto* picture = Named(new QLabel(this), id);
    picture->setGeometry(250, 60, 120, 60);
    picture->setPixmap(pictures::Bitmap(pictures::PictureOwner::Torvik, id == kIdTractionPicture ? 17931 : 17929));
  }
  m_base = Named(new QCheckBox(QString::fromUtf8("Avec embase"), this), kIdBase);
  m_base->setGeometry(250, 126, 180, 22);
  auto* ends = Named(new QGroupBox(QString::fromUtf8("Extrémité"), this), kIdEndGroup);
  Named(Label(ends, "n0 :", 8, 22, 30), kIdEndLabel);
  const char* texts[4] = {"0", "0.25", "0.5", "0.75"};
  // Each radio as wide as its text needs, side by side in the column's width; one that does
  // not fit starts a row below. The group grows down, never over the geometry beside it.
  int x = kEndsFirstColumn;
  int y = 22;
  for (int i = 0; i < 4; ++i) {
    m_ends[i] = Named(new QRadioButton(QString::fromUtf8(texts[i]), ends), kIdEnd0 + i);
    const int width = m_ends[i]->sizeHint().width();
    if (x > kEndsFirstColumn && x + width + kEndsSpacing > kRightColumnWidth) {
      x = kEndsFirstColumn;
      y += kEndsRowHeight;
    }
    m_ends[i]->setGeometry(x, y, width, 22);
    x += width + kEndsSpacing;
  }
  ends->setGeometry(kRightColumn, 120, kRightColumnWidth, y + 22 + 12);

  Label(this, "Qualité =", 8, 170);
  m_qualityEdit = Named(new QLineEdit(this), kIdQuality);
  m_qualityEdit->setGeometry(80, 170, 60, 22);
  m_qualityEdit->setReadOnly(true);
  m_spin = Named(new QSpinBox(this), kIdSpin);
  m_spin->setGeometry(142, 170, 20, 22);
  m_spin->setRange(kMinimumQuality, kMaximumQuality);
  m_spin->setSingleStep(1);
  QObject::connect(m_spin, &QSpinBox::valueChanged, this,
                   [this](int value) { m_qualityEdit->setText(QString::number(value)); });
  m_colourButton = Named(new QPushButton(QString::fromUtf8("Couleur"), this), kIdColour);
  // Below the ends' group, which traction shows.
  m_colourButton->setGeometry(kRightColumn, std::max(184, ends->geometry().bottom() + 9), 120, 24);
  QObject::connect(m_colourButton, &QPushButton::clicked, this, [this] {
    const QColor chosen = QColorDialog::getColor(FromColorRef(static_cast<std::uint32_t>(m_colour)), this, QString::fromUtf8("Plus de couleurs..."));
    if (chosen.isValid()) SetColour(static_cast<std::int32_t>(ToColorRef(chosen)));
  });
  m_showBox = Named(new QCheckBox(QString::fromUtf8("Afficher la représentation 3D"), this), kIdShow);
  m_showBox->setGeometry(8, 204, 230, 22);

  AddButton(kIdOk, QString::fromUtf8("OK"))->setGeometry(190, 260, 75, 26);
  AddButton(kIdCancel, QString::fromUtf8("Annuler"))->setGeometry(272, 260, 75, 26);
  AddButton(kIdHelp, QString::fromUtf8("&Aide"))->setGeometry(354, 260, 75, 26);
  SetSpringType(0);
}

void CDlgRessort::SetDrawing(int show, int type, int end, std::int32_t colour, double freeLength, double outer,
                             double wire, int turns, int quality)
{
  m_show = show;
  m_type = type != 0 ? 1 : 0;
  // One stored value: the base of a compression spring, the end index of a traction one.
  m_withBase = m_type == 0 ? (end != 0 ? 1 : 0) : 0;
  m_endIndex = m_type == 1 ? std::max(0, std::min(end, 3)) : 0;
  m_colour = colour;
  m_freeLength = freeLength;
  m_outer = outer;
  m_wire = wire;
  m_turns = turns;
  m_quality = quality;
  *m_outerEdit = outer;
  *m_wireEdit = wire;
  m_turnsEdit->setText(QString::number(turns));
  m_freeLengthEdit->setText(QString::number(freeLength, 'g', 6));
  m_spin->setValue(quality);
  m_qualityEdit->setText(QString::number(m_spin->value()));
  m_showBox->setChecked(show != 0);
  m_base->setChecked(m_withBase != 0);
  m_ends[m_endIndex]->setChecked(true);
  SetColour(colour);
  const int typeNow = m_type;
  SetSpringType(typeNow);
}

void CDlgRessort::GetDrawing(int& show, int& type, int& end, std::int32_t& colour, double& freeLength, double& outer,
                             double& wire, int& turns, int& quality) const
{
  show = m_show;
  type = m_type;
  end = m_type == 0 ? m_withBase : m_endIndex;
  colour = m_colour;
  freeLength = m_freeLength;
  outer = m_outer;
  wire = m_wire;
  turns = m_turns;
  quality = m_quality;
}

void CDlgRessort::SetColour(std::int32_t colour)
{
  m_colour = colour;
  const QColor c = FromColorRef(static_cast<std::uint32_t>(colour));
  m_colourButton->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name()));
}

void CDlgRessort::ReadControls()
{
  m_outer = *m_outerEdit;
  m_wire = *m_wireEdit;
  m_turns = m_turnsEdit->text().toInt();
  m_withBase = m_base->isChecked() ? 1 : 0;
  for (int i = 0; i < 4; ++i) {
    if (m_ends[i]->isChecked()) m_endIndex = i;
  }
  m_show = m_showBox->isChecked() ? 1 : 0;
  m_quality = m_spin->value();
}

void CDlgRessort::SetSpringType(int type)
{
  ReadControls();
  m_type = type != 0 ? 1 : 0;
  const bool compression = m_type == 0;
  ShowItem(kIdCompressionPicture, compression);
  ShowItem(kIdBase, compression);
  ShowItem(kIdTractionPicture, !compression);
  ShowItem(kIdEndGroup, !compression);
  m_compression->setChecked(compression);
  m_traction->setChecked(!compression);
}

bool CDlgRessort::OnInitDialog()
{
  CHelpDialog::OnInitDialog();
  m_outerEdit->SetUnit(L"mm");
  m_wireEdit->SetUnit(L"mm");
  return true;
}

std::wstring CDlgRessort::CheckTurns() const
{
  bool read = false;
  m_turnsEdit->text().trimmed().toInt(&read);
  return read ? std::wstring() : FieldMessage(kFieldNotANumberText, kTurnsField);
}

bool CDlgRessort::OnCommand(int id)
{
  if (id == kIdOk) {
    // A text that is no number keeps the dialog open, named in a message; any number is
    // exchanged and the dialog closes: a helix that cannot be drawn (no diameter, no turn)
    // is not drawn and the spring keeps its plain symbol.
    if (!FieldsHold(*this)) return true;
    if (const std::wstring refusal = CheckTurns(); !refusal.empty()) {
      CurrentModelContext().ShowMessage(refusal, tvk::ui::MessageIcon::Error);
      m_turnsEdit->setFocus();
      return true;
    }
    ReadControls();
  }
  return CHelpDialog::OnCommand(id);
}

}  // namespace torvik_10102006
