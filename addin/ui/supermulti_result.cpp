// "Courbes Inter Etudes": the tree of studies and curves, the ticks, the consultation and
// the members handed to the inter-study curve.
#include "addin/ui/supermulti_result.h"

#include "addin/ui/controls/list_columns.h"
#include "addin/services/model_context.h"

#include "addin/host/studylist.h"
#include "addin/model/casestudy.h"
#include "addin/model/collections.h"
#include "addin/model/mechanism.h"
#include "addin/results/curves.h"
#include "addin/results/supercurve.h"
#include "shared/tables/tvktable.h"
#include "shared/text/replace.h"
#include "shared/utility/utility.h"
#include "shared/pictures/pictures.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace torvik_10102006 {

namespace {

using tvk::text::ReplaceAll;
using tvk::text::At;

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

// Study and component rows carry no Qt::UserRole data, so the variant yields a null pointer for
// them just as a null item does. Only rows made by AddCurveRow give a curve.
CCurve* CurveOf(const QTreeWidgetItem* item)
{
  return item != nullptr ? static_cast<CCurve*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

// The rows' pictures, from the image list 18122: studies 0-3, curves 4-7, components 8-11.
constexpr int kStudyImage = 0, kCurveImage = 4, kComponentImage = 8;
QIcon RowIcon(int image)
{
  // The static list is loaded on the first call and shared by later ones. QList::value returns a
  // null pixmap for an index outside the list, so a missing picture leaves an empty icon.
  static const QList<QPixmap> images = pictures::ImageList(pictures::PictureOwner::Torvik, 18122);
  return QIcon(images.value(image));
}

}  // namespace

CSuperMultiResult::CSuperMultiResult(CStudyList& studies, QWidget* parent)
    : CHelpDialog(18121, parent), m_studies(studies)
{
  m_strHelpTopic = L"hlp_dlg_courbe_inter_etude";
  setWindowTitle(QString::fromUtf8("Courbes Inter Etudes"));
  auto* layout = new QVBoxLayout(this);
  m_tree = new QTreeWidget(this);
  m_tree->setObjectName(QString::number(kTree));
  m_tree->setColumnCount(2);
  m_tree->setHeaderLabels({QString::fromUtf8("Courbe"), QString::fromUtf8("Label")});
  // A third of the width (less a scroll bar and one pixel on each side) and two thirds.
  KeepColumnShares(m_tree, m_tree->header(), {1}, 3, 2, 0);
  layout->addWidget(m_tree);
  auto* buttons = new QHBoxLayout;
  m_consult = new QPushButton(QString::fromUtf8("Consulter..."), this);
  m_consult->setObjectName(QString::number(kConsult));
  pictures::SetButtonPicture(m_consult, pictures::PictureOwner::Torvik, 18187, 0, 18188);
  m_ok = new QPushButton(QString::fromUtf8("Ajout"), this);
  m_ok->setObjectName(QString::number(kOk));
  // "Ajout" stays hidden until SetCurve attaches a curve, as OnOK has nothing to fill without one.
  m_ok->hide();
  auto* cancel = new QPushButton(QString::fromUtf8("Annuler"), this);
  cancel->setObjectName(QString::number(kCancel));
  auto* help = new QPushButton(QString::fromUtf8("Aide..."), this);
  help->setObjectName(QString::number(kHelp));
  for (QPushButton* b : {m_consult, m_ok, cancel, help}) {
    buttons->addWidget(b);
    // The object name doubles as the command id: "1071" is read back as 1071 and captured by
    // value, so one loop serves the four buttons.
    const int id = b->objectName().toInt();
    connect(b, &QPushButton::clicked, this, InContext(m_registration.CommandContext(), [this, id] { OnCommand(id); }));
  }
  layout->addLayout(buttons);
  // Ticks live in column 0, so changes to the label column are ignored.
  connect(m_tree, &QTreeWidget::itemChanged, this, InContext(m_registration.CommandContext(), [this](QTreeWidgetItem*, int column) {
    if (column == 0) UpdateConsult();
  }));
  m_registration.Register(this);
  // Wide enough for a study's dated name beside its picture in the first third.
  resize(700, 330);
}

CSuperMultiResult::~CSuperMultiResult() { m_checked.clear(); }

// Call this before DoModal. The members are copied before Fill, which reads m_checked to set the
// initial ticks; after that the ticks live in the tree alone and m_checked isn't updated by
// clicks.
void CSuperMultiResult::SetCurve(CSuperMultiCurve* curve, bool edit)
{
  m_pCurve = curve;
  m_bEdit = edit;
  m_checked.clear();
  if (curve != nullptr && edit) m_checked = curve->GetCurves();
  m_ok->setVisible(curve != nullptr);
  Fill();
}

void CSuperMultiResult::Fill()
{
  // Setting a row's data and check state emits itemChanged, which would run UpdateConsult on a
  // half-built tree for each row. The blocker holds until Fill returns.
  const QSignalBlocker block(m_tree);
  m_tree->clear();
  for (int i = 0; i < m_studies.GetCount(); ++i) {
    CCaseStudy* study = m_studies.GetAt(i);
    if (study == nullptr || study->IsLocked()) continue;
    CMechanism& mechanism = study->GetMechanism();
    if (!mechanism.AreResultsValid()) continue;
    auto* row = new QTreeWidgetItem(m_tree, QStringList{Q(study->GetName())});
    row->setIcon(0, RowIcon(kStudyImage));
    CColCurve& curves = mechanism.GetCurves();
    for (int c = 0; c < curves.GetCount(); ++c) {
      auto* curve = dynamic_cast<CCurve*>(curves.GetAt(c));
      if (curve != nullptr && IsCurveShowable(*curve)) AddCurveRow(row, *curve);
    }
    row->setExpanded(true);
  }
  m_consult->setEnabled(false);
}

void CSuperMultiResult::AddCurveRow(QTreeWidgetItem* study, CCurve& curve)
{
  const int kind = curve.GetKind();
  // Curves of another kind get no row, so they can't be ticked.
  if (kind != CCurve::kSimpleKind && kind != CCurve::kMultiKind) return;
  // The built data belongs to this function and is freed on return. It may be null: the label is
  // then empty, and a multiple curve gets no sub-rows.
  std::unique_ptr<CCrbDataStruct> data(curve.BuildResultCurveData());
  auto* row = new QTreeWidgetItem(study, QStringList{Q(curve.GetName()), Q(data ? data->m_sourceText : L"")});
  row->setIcon(0, RowIcon(kCurveImage));
  // The pointer goes in as a CCurve* turned to void*, and CurveOf casts it back to that same type;
  // storing a derived pointer here would break the pair. The row doesn't own the curve.
  row->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(&curve)));
  row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
  const bool ticked = std::find(m_checked.begin(), m_checked.end(), &curve) != m_checked.end();
  row->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
  if (kind == CCurve::kSimpleKind) {
    auto* simple = static_cast<CSimpleCurve*>(&curve);
    const bool load = simple->GetFamily() == 2;
    const bool rotation = simple->IsRotation();
    const wchar_t* names[] = {load ? (rotation ? L"Mx" : L"Fx") : (rotation ? L"Rx" : L"Tx"),
                              load ? (rotation ? L"My" : L"Fy") : (rotation ? L"Ry" : L"Ty"),
                              load ? (rotation ? L"Mz" : L"Fz") : (rotation ? L"Rz" : L"Tz"), L"Norme"};
    for (int bit = 0; bit < 4; ++bit) {
      // Components start at the mask's second bit: 2, 4 and 8 for the three axes, 16 for the norm.
      // A mask of 18 on a load that isn't a rotation gives "Fx" and "Norme".
      if ((simple->GetComponentMask() & (2 << bit)) != 0) {
        (new QTreeWidgetItem(row, QStringList{Q(names[bit])}))->setIcon(0, RowIcon(kComponentImage));
      }
    }
  } else if (data != nullptr) {
    // Head 0 gets no row, and sub-curve j takes head j + 1 with the units at j: three heads give
    // C0 and C1. Writing j + 1 < size avoids the unsigned wrap that size - 1 would have on an
    // empty list.
    for (std::size_t j = 0; j + 1 < data->m_columnHeads.size(); ++j) {
      std::wstring head = data->m_columnHeads[j + 1];
      // Keeps what precedes the first bar; without one, find returns npos and the whole head
      // stays.
      head = head.substr(0, head.find(L'|'));
      ReplaceAll(head, L"#x", At(data->m_xUnits, j));
      ReplaceAll(head, L"#y", At(data->m_yUnits, j));
      CUtility::StripBlanks(head);
      (new QTreeWidgetItem(row, QStringList{QString("C%1").arg(j), Q(head)}))->setIcon(0, RowIcon(kComponentImage));
    }
  }
  row->setExpanded(true);
}

std::vector<CCurve*> CSuperMultiResult::CheckedCurves() const
{
  std::vector<CCurve*> curves;
  for (int s = 0; s < m_tree->topLevelItemCount(); ++s) {
    QTreeWidgetItem* study = m_tree->topLevelItem(s);
    for (int c = 0; c < study->childCount(); ++c) {
      QTreeWidgetItem* row = study->child(c);
      CCurve* curve = CurveOf(row);
      // Rows hold raw pointers, so each ticked curve passes IsValid before a caller dereferences
      // it.
      if (row->checkState(0) == Qt::Checked && CTvkObject::IsValid(curve)) curves.push_back(curve);
    }
  }
  return curves;
}

void CSuperMultiResult::UpdateConsult()
{
  bool showable = true;
  for (CCurve* curve : CheckedCurves()) showable = showable && IsCurveShowable(*curve);
  m_consult->setEnabled(showable);
}

void CSuperMultiResult::Consult()
{
  if (m_pCurve == nullptr) return;
  // A copy of the members, since the next call replaces them. The ticked curves are lent to the
  // attached curve just for Show, then the copy is put back, so consulting doesn't commit the
  // ticks.
  const std::vector<CCurve*> kept = m_pCurve->GetCurves();
  m_pCurve->SetCurves(CheckedCurves(), false);
  m_pCurve->Show();
  m_pCurve->SetCurves(kept, false);
}

void CSuperMultiResult::OnOK()
{
  if (m_pCurve == nullptr) return;
  m_pCurve->SetCurves(CheckedCurves(), true);
  if (m_bEdit) {
    m_pCurve->OnModified();
  } else {
    m_pCurve->Refresh();
  }
  // Detached once filled, so a further OnOK or Consult returns at its null test.
  m_pCurve = nullptr;
  accept();
}

bool CSuperMultiResult::OnCommand(int id)
{
  // A button's click comes outside the tab's commands: the tab's context holds for its time.
  ModelContextScope scope(m_registration.CommandContext());
  if (id == kConsult) {
    Consult();
    return true;
  }
  // Other ids go to the base handler, which receives OnOK as a callback.
  return OnCommandWith(id, [this] { OnOK(); });
}

// The results equal kOk and kCancel; closing the window counts as 2.
int CSuperMultiResult::DoModal() { return exec() == QDialog::Accepted ? 1 : 2; }

}  // namespace torvik_10102006
